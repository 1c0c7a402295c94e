// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2LS_H
#define AGENTS_KESP2_TCOMMANDKESP2LS_H

#include "commands/tcommand.h"

// "ls..": lists a catalogue entry: "list" and argument 0, then " -w " and
// argument 1 when given. Succeeds when the tool exits with 0 and prints at
// least 5 lines. Arguments go to the tool in double quotes when they hold a
// blank, as in every Kesp2 command.
class TCommandKesp2Ls : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
