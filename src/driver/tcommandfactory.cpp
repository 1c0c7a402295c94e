#include "driver/tcommandfactory.h"

#include <new>

#include "commands/tcommand.h"
#include "commands/tcommandlocalcopy.h"
#include "commands/tcommandlocaldelete.h"
#include "commands/tcommandlocalrun.h"
#include "rado/trace.h"
#include "rado/trequest.h"

namespace {

typedef TCommand* (*CommandMaker)(const String& parameters, const char* name, int asynchronous);

template <class Command>
TCommand* make(const String& parameters, const char* name, int asynchronous) {
  return new (std::nothrow) Command(parameters, name, asynchronous);
}

struct FactoryEntry {
  int code;
  CommandMaker kesp2;  // agent letter "K"
  CommandMaker varnu;  // any other letter
  const char* name;
  int asynchronous;
};

// One row per command code. A null maker means the family has no command for
// the code; a commented class name in its place is a command still to come.
// Every command class takes (parameters, name, asynchronous).
const FactoryEntry factoryTable[] = {
    {commandLscm, /* TCommandKesp2Lscm */ nullptr, /* TCommandVarnuLscm */ nullptr, "lscm", 0},
    {commandLs, /* TCommandKesp2Ls */ nullptr, /* TCommandVarnuLs */ nullptr, "ls", 0},
    {commandBld, /* TCommandKesp2Bld */ nullptr, /* TCommandVarnuBld */ nullptr, "build", 0},
    {commandSend, /* TCommandKesp2RetrFile */ nullptr, /* TCommandVarnuSend */ nullptr, "send", 1},
    {commandSndf, nullptr, /* TCommandVarnuSendF */ nullptr, "sndf", 1},
    {commandDel, nullptr, /* TCommandVarnuDel */ nullptr, "del", 0},
    {commandDelf, nullptr, /* TCommandVarnuDelF */ nullptr, "delf", 0},
    {commandRetr, /* TCommandKesp2RetrFile */ nullptr, /* TCommandVarnuRetr */ nullptr, "retrieve", 1},
    {commandInst, /* TCommandKesp2Inst */ nullptr, /* TCommandVarnuInst */ nullptr, "install", 1},
    {commandExec, /* TCommandKesp2Exec */ nullptr, /* TCommandVarnuExec */ nullptr, "exec", 1},
    {commandDlcm, nullptr, /* TCommandVarnuDelCm */ nullptr, "delcm", 0},
    {commandUcat, /* TCommandKesp2Uncat */ nullptr, /* TCommandVarnuUncat */ nullptr, "uncat", 0},
    {commandCat, /* TCommandKesp2Cat */ nullptr, /* TCommandVarnuCat */ nullptr, "cat", 0},
    {commandRtrf, /* TCommandKesp2RetrFile */ nullptr, /* TCommandVarnuRetrFile */ nullptr, "retrievefile", 1},
    {commandRrun, /* TCommandKesp2RRun */ nullptr, nullptr, "rrun", 0},
    {commandLrun, &make<TCommandLocalRun>, &make<TCommandLocalRun>, "lrun", 0},
    {commandLdel, &make<TCommandLocalDelete>, &make<TCommandLocalDelete>, "ldel", 0},
    {commandLcpy, &make<TCommandLocalCopy>, &make<TCommandLocalCopy>, "lcpy", 0},
};

}  // namespace

TCommand* getCommandFromRequest(const TRequest& request) {
  Trace trace("::getCommandFromRequest");
  const bool kesp2 = request.getAgent() == u'K';
  const int code = request.getCommand();
  for (const FactoryEntry& entry : factoryTable) {
    if (entry.code != code) continue;
    CommandMaker maker = kesp2 ? entry.kesp2 : entry.varnu;
    if (maker == nullptr) break;
    return maker(request.getParameters(), entry.name, entry.asynchronous);
  }
  trace.setLevel(Trace::levelWarning) << "unable to match request action: " << code << "\n";
  return nullptr;
}
