// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_DRIVER_SCRIPTEDCOMMAND_H
#define ZEB_TESTS_DRIVER_SCRIPTEDCOMMAND_H

#include <string>
#include <vector>

#include "commands/tcommand.h"
#include "driver/requestfiles.h"
#include "driver/tcommandfactory.h"
#include "rado/jarray.h"
#include "requests/trequest.h"

// A command of the tests whose result is written in its parameters:
// "status [sequence [server]]", e.g. "2 42 srv01". The same result comes from
// doExecute and onTerminate; onTerminate keeps the arguments it was given.
class ScriptedCommand : public TCommand {
 public:
  ScriptedCommand(const String& parameters, const char* commandName, int asynchronousFlag)
      : TCommand(parameters, commandName, asynchronousFlag), script_(parameters) {}

  TCommandResult doExecute() override { return play(); }

  TCommandResult onTerminate(const StringArray& arguments) override {
    terminationArguments() = arguments;
    return play();
  }

  static StringArray& terminationArguments() {
    static StringArray arguments;
    return arguments;
  }

 private:
  TCommandResult play() const {
    const std::vector<std::string> words = requestfiles::split(String(script_).toMultiByte());
    TCommandResult result;
    result.status = std::stoi(words.at(0));
    if (words.size() > 1) result.sequenceNumber = std::stoi(words[1]);
    if (words.size() > 2) result.serverName = String(words[2].c_str());
    return result;
  }

  String script_;
};

// Requests with the word "send" make an asynchronous scripted command, "ls.."
// a synchronous one; every other request gets its real command.
inline TCommand* scriptedFactory(const TRequest& request) {
  if (request.getCommand() == TRequest::commandCode(String(u"send"))) {
    return new ScriptedCommand(request.getParameters(), "send", 1);
  }
  if (request.getCommand() == TRequest::commandCode(String(u"ls.."))) {
    return new ScriptedCommand(request.getParameters(), "ls", 0);
  }
  return getCommandFromRequest(request);
}

#endif
