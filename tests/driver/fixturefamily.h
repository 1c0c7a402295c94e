// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_DRIVER_FIXTUREFAMILY_H
#define ZEB_TESTS_DRIVER_FIXTUREFAMILY_H

// An agent family of the tests, made as docs/architecture.md's "How to add an
// agent family" says: letter "F", originator "$fixture$", two command words
// the request language lacks ("fsyn", synchronous; "fasy", asynchronous) and
// one tool setting, "FixtureTool". A test registers it (FamilyRegistration)
// and runs it through the program's own code.

#include "commands/agentanswer.h"
#include "commands/agentfamily.h"
#include "commands/csynchprocess.h"
#include "commands/tcommand.h"
#include "requests/trequest.h"

namespace fixture {

// The program each command calls, as the family's tool setting gives it.
inline String& tool() {
  static String program;
  return program;
}

// Runs the tool with the arguments; the exit code, -1 when it did not run.
inline int runTool(const ArgumentVector& call, StringArray& output) {
  CSynchProcess process(call);
  const int exitCode = process.execApp();
  output = process.getOutput();
  return exitCode;
}

// "fsyn CODE": the tool ends with CODE; 0 is success.
class SyncCommand : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult doExecute() override {
    ArgumentVector call(tool());
    call.addRequestArgument(getCmdLine(), 0);
    StringArray output;
    TCommandResult result;
    result.returnCode = runTool(call, output);
    result.status = result.returnCode == 0 ? statusSuccess : statusFailure;
    return result;
  }
};

// "fasy SERVER NUMBER": the tool answers as an agent that took the request,
// in lines that end at CR LF (a line end on both systems), and the agent's
// callback completes it.
class AsyncCommand : public TAsynchAgentCommand {
 public:
  using TAsynchAgentCommand::TAsynchAgentCommand;
  TCommandResult doExecute() override {
    // An agent's answer: each value from column 20; exitwith's escapes make
    // the line ends CR LF.
    String answer(u"Server:             ");
    answer.append(getCmdLine().getQuotedArg(0)).append(u"\\r\\nSequence number:    ");
    answer.append(getCmdLine().getQuotedArg(1)).append(u"\\r\\n");
    ArgumentVector call(tool());
    call.add(String(u"0")).add(answer);
    StringArray output;
    TCommandResult result;
    result.returnCode = runTool(call, output);
    if (result.returnCode != 0) {
      result.status = statusFailure;
      return result;
    }
    const AgentAnswer read = readAgentAnswer(output);
    result.submitted = 1;
    result.status = statusSuccess;
    result.serverName = read.server;
    result.sequenceNumber = read.sequenceNumber;
    return result;
  }
};

const FamilyCommand commands[] = {
    {commandFamilyOwn, "fsyn", "fsync", false, &makeCommand<SyncCommand>},
    {commandFamilyOwn + 1, "fasy", "fasync", true, &makeCommand<AsyncCommand>},
    {0, nullptr, nullptr, false, nullptr},
};

const FamilySetting settings[] = {
    {"FixtureTool", [](const String& value) { tool() = value; }, true, [] { return tool(); }},
    {nullptr, nullptr, false},
};

const FamilyCredential credentials[] = {{nullptr, nullptr, nullptr, nullptr, false, nullptr}};
const FamilyEnvironmentDefault environmentDefaults[] = {{nullptr, nullptr, nullptr, nullptr, nullptr}};
const char* const noUsage[] = {nullptr};

const AgentFamily family = {
    "Fixture",
    u"F",
    u"$fixture$",
    [](const String& server) { return String(u"fixture_").append(server); },
    false,
    commands,
    settings,
    credentials,
    environmentDefaults,
    noUsage,
    noUsage,
};

}  // namespace fixture

#endif
