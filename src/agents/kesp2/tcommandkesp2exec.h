// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2EXEC_H
#define AGENTS_KESP2_TCOMMANDKESP2EXEC_H

#include "commands/tcommand.h"

// "exec": asks the agent to execute argument 0 with every further argument.
// Asynchronous: the agent's termination call completes it.
class TCommandKesp2Exec : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;

  TCommandResult doExecute() override;
};

#endif
