// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_TCOMMANDFACTORY_H
#define DRIVER_TCOMMANDFACTORY_H

class TCommand;
class TRequest;

// Makes the command of a request: the Kesp2 family's class for the agent
// letter "K", the Varnu family's for any other letter, chosen by the command
// code. Returns null when the family has no command for the code (traced) or
// the command cannot be allocated. The caller owns and deletes the command.
TCommand* getCommandFromRequest(const TRequest& request);

class String;
// Whether word is the name of a command of either family ("send",
// "install", ...): the last field of a waiting request file's name.
bool isCommandName(const String& word);

#endif
