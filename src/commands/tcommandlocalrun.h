// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_TCOMMANDLOCALRUN_H
#define COMMANDS_TCOMMANDLOCALRUN_H

#include "commands/tcommand.h"

// "lrun": runs a local program. Arguments: the program, then the program's
// arguments. Exit code 0 is success, a positive code a failure, and a
// program that could not be run (negative) an error.
class TCommandLocalRun : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
