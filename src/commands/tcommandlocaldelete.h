// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_TCOMMANDLOCALDELETE_H
#define COMMANDS_TCOMMANDLOCALDELETE_H

#include "commands/tcommand.h"

// "ldel": deletes a file or an empty directory. Arguments: the path, then
// optionally "force", which first deletes the entries directly inside a
// directory (files, and subdirectories that are empty). Always succeeds:
// what could not be deleted stays, unreported.
class TCommandLocalDelete : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
