// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2LSCM_H
#define AGENTS_KESP2_TCOMMANDKESP2LSCM_H

#include "commands/tcommand.h"

// "lscm": asks whether an object is installed: "list" and argument 0.
// Succeeds when the tool exits with 0 and the 9th line of its listing
// carries "I" in column 34, where the tool marks an installed object.
class TCommandKesp2Lscm : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
