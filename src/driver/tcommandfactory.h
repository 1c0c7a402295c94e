// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_TCOMMANDFACTORY_H
#define DRIVER_TCOMMANDFACTORY_H

class TCommand;
class TRequest;

// Makes the command of a request, chosen by its command code: a local
// command, or the class of the agent family that the request's agent letter
// names (agentfamilies.h). Returns null when the family has no command for the code (traced) or
// the command cannot be allocated. The caller owns and deletes the command.
TCommand* getCommandFromRequest(const TRequest& request);

// Whether a request of the agent letter with the command code gets a
// command: a local one, or one of the letter's family.
bool makesCommand(char16_t agent, int code);

// Whether the code is a local command's ("lrun", "ldel", "lcpy"): one that
// every family runs and that no family may give a command of its own.
bool isLocalCommand(int code);

class String;
// Whether word is the name of a command of any family ("send",
// "install", ...): the last field of a waiting request file's name.
bool isCommandName(const String& word);

#endif
