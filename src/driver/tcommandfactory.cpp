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

// The local commands: the same for every family, and synchronous. The agent
// families' commands come from their descriptors (FamilyCommand).
struct LocalCommand {
  // Matched against the request's command code.
  int code;
  const char* name;  // the command's name: the last field of a waiting file's name
  CommandMaker make;
};

// Searched before the families' commands, so a family command with the code of a local one is
// never made.
const LocalCommand localCommands[] = {
    {commandLrun, "lrun", &makeCommand<TCommandLocalRun>},
    {commandLdel, "ldel", &makeCommand<TCommandLocalDelete>},
    {commandLcpy, "lcpy", &makeCommand<TCommandLocalCopy>},
};

const LocalCommand* localCommand(int code) {
  for (const LocalCommand& entry : localCommands) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

bool isLocalCommand(int code) { return localCommand(code) != nullptr; }

// Makes the same choice as getCommandFromRequest without allocating, so a template can be checked
// against the agent it names.
bool makesCommand(char16_t agent, int code) {
  return isLocalCommand(code) || familyCommand(familyOfAgent(agent), code) != nullptr;
}

// Compares with the commands' names, not their words, looking first at the local table and then at
// each family's table up to its code-0 entry.
bool isCommandName(const String& word) {
  for (const LocalCommand& entry : localCommands) {
    if (word == String(entry.name)) return true;
  }
  for (const AgentFamily* family : agentFamilies()) {
    for (const FamilyCommand* command = family->commands; command->code != 0; ++command) {
      if (word == String(command->name)) return true;
    }
  }
  return false;
}

TCommand* getCommandFromRequest(const TRequest& request) {
  Trace trace("::getCommandFromRequest");
  const int code = request.getCommand();
  // Local commands are always made with 0, while a family command passes 1 when its descriptor
  // marks it as asynchronous.
  if (const LocalCommand* local = localCommand(code)) return local->make(request.getParameters(), local->name, 0);
  if (const FamilyCommand* command = familyCommand(familyOfAgent(request.getAgent()), code)) {
    return command->make(request.getParameters(), command->name, command->asynchronous ? 1 : 0);
  }
  // Reached when the code is neither local nor in the table of the agent letter's family; the
  // caller gets null.
  trace.setLevel(Trace::levelWarning) << "unable to match request action: " << code << "\n";
  return nullptr;
}
