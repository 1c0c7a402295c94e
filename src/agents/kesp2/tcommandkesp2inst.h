// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2INST_H
#define AGENTS_KESP2_TCOMMANDKESP2INST_H

#include "commands/tcommand.h"

// "inst": asks the agent to install argument 0, with " force" when argument
// 1 is exactly "force" and " noforce" for any other argument 1, then
// argument 2 when given. Asynchronous: the agent's termination call
// completes it.
class TCommandKesp2Inst : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;

  TCommandResult doExecute() override;
};

#endif
