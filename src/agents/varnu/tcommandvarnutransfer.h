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
class TCommandVarnuSend : public TCommand {
 public:
  TCommandVarnuSend(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

// "sendf <file> <target> [-o] [<argument 4> <argument 5>]". The target
// defaults to this system; skipped when it is the agent server itself.
class TCommandVarnuSendF : public TCommand {
 public:
  TCommandVarnuSendF(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

// "del <object> [-w <target>]", without credentials.
class TCommandVarnuDel : public TCommand {
 public:
  TCommandVarnuDel(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "delf <file> [-w <target>]", without credentials.
class TCommandVarnuDelF : public TCommand {
 public:
  TCommandVarnuDelF(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "rtrv <object> [<source>] [-w <target>]" to this system. Skipped when the
// source is this system.
class TCommandVarnuRetr : public TCommand {
 public:
  TCommandVarnuRetr(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

// "rtrvf <file> [<source>] [-y <local file>] [-tx]". The local file is
// deleted first so that the retrieved one replaces it.
class TCommandVarnuRetrFile : public TCommand {
 public:
  TCommandVarnuRetrFile(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

// "exec <program> [-w <target>] [-a "<arguments...>"]".
class TCommandVarnuExec : public TCommand {
 public:
  TCommandVarnuExec(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

#endif
