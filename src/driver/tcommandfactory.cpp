// SPDX-License-Identifier: Apache-2.0
#include "driver/tcommandfactory.h"

#include "commands/tcommand.h"
#include "commands/tcommandlocalcopy.h"
#include "commands/tcommandlocaldelete.h"
#include "commands/tcommandlocalrun.h"
#include "driver/agentfamilies.h"
#include "rado/trace.h"
#include "requests/trequest.h"

namespace {

struct CommandWord {
  int code;
  const char* name;  // the command's name: the last field of a waiting file's name
  int asynchronous;
  // The local commands are the same for every family; the agent families
  // make the others.
  CommandMaker local;
};

// One row per command code of the request language.
const CommandWord commandWords[] = {
    {commandLscm, "lscm", 0, nullptr},
    {commandLs, "ls", 0, nullptr},
    {commandBld, "build", 0, nullptr},
    {commandSend, "send", 1, nullptr},
    {commandSndf, "sndf", 1, nullptr},
    {commandDel, "del", 0, nullptr},
    {commandDelf, "delf", 0, nullptr},
    {commandRetr, "retrieve", 1, nullptr},
    {commandInst, "install", 1, nullptr},
    {commandExec, "exec", 1, nullptr},
    {commandDlcm, "delcm", 0, nullptr},
    {commandUcat, "uncat", 0, nullptr},
    {commandCat, "cat", 0, nullptr},
    {commandRtrf, "retrievefile", 1, nullptr},
    {commandRrun, "rrun", 0, nullptr},
    {commandLrun, "lrun", 0, &makeCommand<TCommandLocalRun>},
    {commandLdel, "ldel", 0, &makeCommand<TCommandLocalDelete>},
    {commandLcpy, "lcpy", 0, &makeCommand<TCommandLocalCopy>},
};

// The family's class for the code, or null when it has none.
CommandMaker familyMaker(const AgentFamily& family, int code) {
  for (const FamilyCommand* command = family.commands; command->code != 0; ++command) {
    if (command->code == code) return command->make;
  }
  return nullptr;
}

}  // namespace

bool makesCommand(char16_t agent, int code) {
  for (const CommandWord& entry : commandWords) {
    if (entry.code == code) return entry.local != nullptr || familyMaker(familyOfAgent(agent), code) != nullptr;
  }
  return false;
}

bool isCommandName(const String& word) {
  for (const CommandWord& entry : commandWords) {
    if (word == String(entry.name)) return true;
  }
  return false;
}

TCommand* getCommandFromRequest(const TRequest& request) {
  Trace trace("::getCommandFromRequest");
  const int code = request.getCommand();
  for (const CommandWord& entry : commandWords) {
    if (entry.code != code) continue;
    CommandMaker maker =
        entry.local != nullptr ? entry.local : familyMaker(familyOfAgent(request.getAgent()), code);
    if (maker == nullptr) break;
    return maker(request.getParameters(), entry.name, entry.asynchronous);
  }
  trace.setLevel(Trace::levelWarning) << "unable to match request action: " << code << "\n";
  return nullptr;
}
