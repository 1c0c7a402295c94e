// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2UNIMPLEMENTED_H
#define AGENTS_KESP2_TCOMMANDKESP2UNIMPLEMENTED_H

#include "commands/tcommand.h"

// Kesp2 commands that are accepted but do nothing.

// "cat.": succeeds without running anything.
class TCommandKesp2Cat : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

// "ucat": succeeds without running anything.
class TCommandKesp2Uncat : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

// The transfers "send", "retr" and "rtrf": submit nothing, so no termination call will
// ever come for them. They report statusOptimizedAway, which the execution
// loop takes as a synchronous success instead of leaving the request waiting.
// A request that is nevertheless found waiting is completed like any
// asynchronous Kesp2 request.
class TCommandKesp2Transfer : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;

  TCommandResult doExecute() override;
};

#endif
