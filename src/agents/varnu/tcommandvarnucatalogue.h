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
  TCommandVarnuLs(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "lscm <entry> [-w <target>]": succeeds when the tool lists the entry's
// global name and, after it, an installed status.
class TCommandVarnuLscm : public TCommand {
 public:
  TCommandVarnuLscm(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "bld <object>": succeeds when the tool prints at most one line.
class TCommandVarnuBld : public TCommand {
 public:
  TCommandVarnuBld(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "delcm <entry> [-w <target>]": succeeds whenever the tool ran.
class TCommandVarnuDelCm : public TCommand {
 public:
  TCommandVarnuDelCm(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "uncat <entry> [-d -f]": succeeds whenever the tool ran.
class TCommandVarnuUncat : public TCommand {
 public:
  TCommandVarnuUncat(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "cat <arguments...>": succeeds whenever the tool ran.
class TCommandVarnuCat : public TCommand {
 public:
  TCommandVarnuCat(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
};

// "inst <object> [-i -f] <target options>", asynchronous. Targets are the
// arguments from the third on, or the "Targets" section of the profile named
// by a third argument "@<file>".
class TCommandVarnuInst : public TCommand {
 public:
  TCommandVarnuInst(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}
  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

#endif
