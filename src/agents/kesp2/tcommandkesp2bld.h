// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TCOMMANDKESP2BLD_H
#define AGENTS_KESP2_TCOMMANDKESP2BLD_H

#include "commands/tcommand.h"

// "bld.": builds a package into the catalogue: "build", argument 0, " fs:"
// and the file-system name, then " /s:" and argument 1 when given. The
// file-system name is argument 2 when given, otherwise the last path element
// of argument 0 (after its last "\" or "/") cut before its first "." and
// followed by ".chf". Succeeds when the tool exits with 0 and its first line
// does not begin with "QVR", the prefix of the tool's error messages.
class TCommandKesp2Bld : public TCommand {
 public:
  using TCommand::TCommand;

  TCommandResult doExecute() override;
};

#endif
