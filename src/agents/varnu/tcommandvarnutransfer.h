// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_TCOMMANDVARNUTRANSFER_H
#define AGENTS_VARNU_TCOMMANDVARNUTRANSFER_H

#include "commands/tcommand.h"
#include "rado/jstring.h"

// The Varnu agent's transfer operations. Send, send file, retrieve, retrieve
// file and execute are handed to the agent and completed by its termination
// call; delete and delete file run synchronously and never fail a request.

// "send <object> [<target>] [-w <source>] [-o]". The source defaults to the
// agent server; a source of "#" names none. Skipped when source and target
// are the same system.
class TCommandVarnuSend : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

// "sendf <file> <target> [-o] [<argument 3> <argument 4>]". The target
// defaults to this system; skipped when it is the agent server itself.
class TCommandVarnuSendF : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

// "del <object> [-w <target>]", without credentials.
class TCommandVarnuDel : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "delf <file> [-w <target>]", without credentials.
class TCommandVarnuDelF : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override;
};

// "rtrv <object> [<source>] [-w <target>]" to this system. Skipped when the
// source is this system.
class TCommandVarnuRetr : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

// "rtrvf <file> [<source>] [-y <local file>] [-tx]". The local file is
// deleted first so that the retrieved one replaces it.
class TCommandVarnuRetrFile : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

// "exec <program> [-w <target>] [-a "<arguments...>"]".
class TCommandVarnuExec : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override;
};

#endif
