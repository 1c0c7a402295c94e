// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_TCOMMANDVARNUCATALOGUE_H
#define AGENTS_VARNU_TCOMMANDVARNUCATALOGUE_H

#include "commands/tcommand.h"
#include "rado/jstring.h"

// The Varnu agent's catalogue operations. Each runs the agent's tool with
// the request's arguments; install is handed to the agent and completed by
// its termination call.

// "ls <object> [-w <target>]": succeeds when the tool lists the object's
// global name.
class TCommandVarnuLs : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "lscm <entry> [-w <target>]": succeeds when the tool lists the entry's
// global name and, after it, an installed status.
class TCommandVarnuLscm : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "bld <object>": succeeds when the tool prints at most one line.
class TCommandVarnuBld : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "delcm <entry> [-w <target>]": succeeds whenever the tool ran.
class TCommandVarnuDelCm : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "uncat <entry> [-d -f]": succeeds whenever the tool ran.
class TCommandVarnuUncat : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "cat <arguments...>": succeeds whenever the tool ran.
class TCommandVarnuCat : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "inst <object> [-i -f] <target options>", asynchronous. Targets are the
// arguments from the third on, or the "Targets" section of the profile named
// by a third argument "@<file>".
class TCommandVarnuInst : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

#endif
