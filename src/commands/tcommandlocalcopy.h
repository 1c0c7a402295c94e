// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_TCOMMANDLOCALCOPY_H
#define COMMANDS_TCOMMANDLOCALCOPY_H

#include "commands/tcommand.h"

// "lcpy": copies a file. Arguments: the source, the target; exactly two. The
// directories above the target are made when missing. An existing target is
// replaced, but only once the source could be opened.
class TCommandLocalCopy : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
