// SPDX-License-Identifier: Apache-2.0
#include "driver/tcommandfactory.h"

#include <new>

#include "agents/kesp2/tcommandkesp2bld.h"
#include "agents/kesp2/tcommandkesp2exec.h"
#include "agents/kesp2/tcommandkesp2inst.h"
#include "agents/kesp2/tcommandkesp2ls.h"
#include "agents/kesp2/tcommandkesp2lscm.h"
#include "agents/kesp2/tcommandkesp2rrun.h"
#include "agents/kesp2/tcommandkesp2unimplemented.h"
#include "agents/varnu/tcommandvarnucatalogue.h"
#include "agents/varnu/tcommandvarnutransfer.h"
#include "commands/tcommand.h"
#include "commands/tcommandlocalcopy.h"
#include "commands/tcommandlocaldelete.h"
#include "commands/tcommandlocalrun.h"
#include "rado/trace.h"
#include "requests/trequest.h"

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
// the code. Every command class takes (parameters, name, asynchronous).
const FactoryEntry factoryTable[] = {
    {commandLscm, &make<TCommandKesp2Lscm>, &make<TCommandVarnuLscm>, "lscm", 0},
    {commandLs, &make<TCommandKesp2Ls>, &make<TCommandVarnuLs>, "ls", 0},
    {commandBld, &make<TCommandKesp2Bld>, &make<TCommandVarnuBld>, "build", 0},
    {commandSend, &make<TCommandKesp2Transfer>, &make<TCommandVarnuSend>, "send", 1},
    {commandSndf, nullptr, &make<TCommandVarnuSendF>, "sndf", 1},
    {commandDel, nullptr, &make<TCommandVarnuDel>, "del", 0},
    {commandDelf, nullptr, &make<TCommandVarnuDelF>, "delf", 0},
    {commandRetr, &make<TCommandKesp2Transfer>, &make<TCommandVarnuRetr>, "retrieve", 1},
    {commandInst, &make<TCommandKesp2Inst>, &make<TCommandVarnuInst>, "install", 1},
    {commandExec, &make<TCommandKesp2Exec>, &make<TCommandVarnuExec>, "exec", 1},
    {commandDlcm, nullptr, &make<TCommandVarnuDelCm>, "delcm", 0},
    {commandUcat, &make<TCommandKesp2Uncat>, &make<TCommandVarnuUncat>, "uncat", 0},
    {commandCat, &make<TCommandKesp2Cat>, &make<TCommandVarnuCat>, "cat", 0},
    {commandRtrf, &make<TCommandKesp2Transfer>, &make<TCommandVarnuRetrFile>, "retrievefile", 1},
    {commandRrun, &make<TCommandKesp2RRun>, nullptr, "rrun", 0},
    {commandLrun, &make<TCommandLocalRun>, &make<TCommandLocalRun>, "lrun", 0},
    {commandLdel, &make<TCommandLocalDelete>, &make<TCommandLocalDelete>, "ldel", 0},
    {commandLcpy, &make<TCommandLocalCopy>, &make<TCommandLocalCopy>, "lcpy", 0},
};

}  // namespace

bool isCommandName(const String& word) {
  for (const FactoryEntry& entry : factoryTable) {
    if (word == String(entry.name)) return true;
  }
  return false;
}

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
