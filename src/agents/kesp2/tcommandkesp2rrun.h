// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2RRUN_H
#define AGENTS_KESP2_TCOMMANDKESP2RRUN_H

#include "commands/tcommand.h"

// "rrun": runs argument 0 with every further argument on the remote system
// through the remote-execution program and waits for it. Exit code 0 is
// success, a positive code a failure, a program that could not be run an
// error.
class TCommandKesp2RRun : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
