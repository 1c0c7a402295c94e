// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tcommandvarnutransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "agents/varnu/varnusim.h"

namespace {

using VarnuTransferTest = VarnuSimTest;
using CommandRun = std::function<TCommandResult(VarnuTransferTest&, const std::string&)>;

// Builds a callable that runs command class C through the fixture, so one case table can mix
// command classes. Every command made this way is named "cmd" and is asynchronous (1), unlike
// execute's default of 0.
template <class C>
CommandRun runner() {
  return [](VarnuTransferTest& t, const std::string& parameters) { return t.execute<C>(parameters, "cmd", 1); };
}

// The -m value the tool receives: this system's name joined by a colon to the termination
// procedure set in SetUp. With the simulator's default this system is ZEBHOST; the
// SkippedWhenThisSystemIsTheAgentServer test shows it becoming "VSRV01:..." once "target" is set
// to VSRV01.
const char* const termination = "ZEBHOST:ZEB.TERM.PROC.1";

// One row: the label printed on failure, the runner, the parameter text, and the expected argv
// without the tool's name, since lastCall strips it.
struct CommandLineCase {
  const char* what;
  CommandRun run;
  const char* parameters;
  Argv expected;
};

// The simulator's defaults: the agent server is VSRV01, this system ZEBHOST.
TEST_F(VarnuTransferTest, CommandLinesAsTheToolReceivesThem) {
  // Each row pairs the parameter text with the exact argv the tool must get. The rows show these
  // rules: a "-" second word means not forced, and "force" adds -o. For send, the fourth word
  // replaces the default -w source VSRV01, and "#" drops -w altogether. Retrieve passes "#" on
  // unchanged. A "asc" in lower case adds -tx, while "ASC" adds nothing. Deletes never get -m.
  const CommandLineCase cases[] = {
      {"send to no target",
       runner<TCommandVarnuSend>(),
       "OBJ",
       {"send", "OBJ", "-w", "VSRV01", "-m", termination}},
      {"send forced",
       runner<TCommandVarnuSend>(),
       "OBJ force T2",
       {"send", "OBJ", "T2", "-w", "VSRV01", "-o", "-m", termination}},
      {"send from a source",
       runner<TCommandVarnuSend>(),
       "OBJ - T2 SRC",
       {"send", "OBJ", "T2", "-w", "SRC", "-m", termination}},
      {"send from no source", runner<TCommandVarnuSend>(), "OBJ - T2 #", {"send", "OBJ", "T2", "-m", termination}},
      {"send file to this system", runner<TCommandVarnuSendF>(), "F1", {"sendf", "F1", "-m", termination}},
      {"send file forced",
       runner<TCommandVarnuSendF>(),
       "F1 force T2",
       {"sendf", "F1", "T2", "-o", "-m", termination}},
      {"send file, five arguments",
       runner<TCommandVarnuSendF>(),
       "F1 - T2 A4 A5",
       {"sendf", "F1", "T2", "A4", "A5", "-m", termination}},
      {"send file forced, five arguments",
       runner<TCommandVarnuSendF>(),
       "F1 force T2 A4 A5",
       {"sendf", "F1", "T2", "-o", "A4", "A5", "-m", termination}},
      {"retrieve", runner<TCommandVarnuRetr>(), "OBJ", {"rtrv", "OBJ", "-m", termination}},
      {"retrieve from a source",
       runner<TCommandVarnuRetr>(),
       "OBJ SRC T3",
       {"rtrv", "OBJ", "SRC", "-w", "T3", "-m", termination}},
      {"retrieve from no source", runner<TCommandVarnuRetr>(), "OBJ #", {"rtrv", "OBJ", "#", "-m", termination}},
      {"retrieve file", runner<TCommandVarnuRetrFile>(), "F1 SRC", {"rtrvf", "F1", "SRC", "-m", termination}},
      {"retrieve file as text",
       runner<TCommandVarnuRetrFile>(),
       "F1 SRC local.txt asc",
       {"rtrvf", "F1", "SRC", "-y", "local.txt", "-tx", "-m", termination}},
      {"retrieve file as binary",
       runner<TCommandVarnuRetrFile>(),
       "F1 SRC local.txt ASC",
       {"rtrvf", "F1", "SRC", "-y", "local.txt", "-m", termination}},
      {"exec", runner<TCommandVarnuExec>(), "prog", {"exec", "prog", "-m", termination}},
      {"exec on a target",
       runner<TCommandVarnuExec>(),
       "prog T1",
       {"exec", "prog", "-w", "T1", "-m", termination}},
      {"exec with arguments",
       runner<TCommandVarnuExec>(),
       "prog T1 a b",
       {"exec", "prog", "-w", "T1", "-a", "a b", "-m", termination}},
      // The inner quotes close the outer ones: the tool splits the text anew.
      {"exec with a quoted argument",
       runner<TCommandVarnuExec>(),
       "prog T1 'x y' z",
       {"exec", "prog", "-w", "T1", "-a", "x", "y z", "-m", termination}},
      {"delete", runner<TCommandVarnuDel>(), "OBJ", {"del", "OBJ"}},
      {"delete on a target", runner<TCommandVarnuDel>(), "OBJ T1", {"del", "OBJ", "-w", "T1"}},
      {"delete file", runner<TCommandVarnuDelF>(), "F1", {"delf", "F1"}},
      {"delete file on a target", runner<TCommandVarnuDelF>(), "F1 T1", {"delf", "F1", "-w", "T1"}},
  };
  // All cases share one simulator state. The check works because lastCall reads only the final
  // record of calls.log, which is the call this case just made.
  for (const CommandLineCase& c : cases) {
    c.run(*this, c.parameters);
    EXPECT_EQ(c.expected, lastCall()) << c.what;
  }
}

// config gives the simulator the credentials it expects, and setUser/setPassword give them to the
// agent. The send then carries "-u admin -p pw" after -m, but delf gets neither.
TEST_F(VarnuTransferTest, SubmissionsCarryTheCredentialsDeletesDoNot) {
  config("user", "admin");
  config("password", "pw");
  TAgentVarnu::setUser(String("admin"));
  TAgentVarnu::setPassword(String("pw"));
  // Unforced, target T2, no source given, so the default source VSRV01 appears as -w.
  TCommandResult result = execute<TCommandVarnuSend>("OBJ - T2");
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ((Argv{"send", "OBJ", "T2", "-w", "VSRV01", "-m", termination, "-u", "admin", "-p", "pw"}), lastCall());
  execute<TCommandVarnuDelF>("F1");
  EXPECT_EQ((Argv{"delf", "F1"}), lastCall());
}

// A case that must be skipped, so it has no expected argv.
struct SkipCase {
  const char* what;
  CommandRun run;
  const char* parameters;
};

TEST_F(VarnuTransferTest, SameSourceAndTargetIsSkipped) {
  // Names are compared regardless of letter case. A send is skipped when its source equals its
  // target, or, with no source, when the target is the agent server. A retrieve is skipped when
  // its source equals this system.
  const SkipCase cases[] = {
      {"send to a source in other letter case", runner<TCommandVarnuSend>(), "OBJ - zebhost ZEBHOST"},
      {"send to the agent server itself", runner<TCommandVarnuSend>(), "OBJ - vsrv01"},
      {"send file to the agent server", runner<TCommandVarnuSendF>(), "F1 force VSRV01"},
      {"retrieve from this system", runner<TCommandVarnuRetr>(), "OBJ ZebHost"},
  };
  for (const SkipCase& c : cases) {
    TCommandResult result = c.run(*this, c.parameters);
    // A skipped operation reports statusOptimizedAway, submits nothing and has return code -1.
    EXPECT_EQ(statusOptimizedAway, result.status) << c.what;
    EXPECT_EQ(0, result.submitted) << c.what;
    EXPECT_EQ(-1, result.returnCode) << c.what;
  }
  EXPECT_TRUE(callsOf("send").empty());
  EXPECT_TRUE(callsOf("sendf").empty());
  EXPECT_TRUE(callsOf("rtrv").empty());
  // Only the send's warning is checked; the other commands trace under their own scopes.
  EXPECT_TRUE(traced("[W]", "TCommandVarnuSend::doExecute", "same source and target, skipping operation"));
}

TEST_F(VarnuTransferTest, SkippedWhenThisSystemIsTheAgentServer) {
  // Setting "target" to VSRV01 makes this system and the agent server one name. A send file to
  // this system and a retrieve from the default source then both count as same source and target.
  config("target", "VSRV01");
  EXPECT_EQ(statusOptimizedAway, execute<TCommandVarnuSendF>("F1").status);
  EXPECT_EQ(statusOptimizedAway, execute<TCommandVarnuRetr>("OBJ").status);
  // "#" leaves no source, so there is nothing to compare and the retrieve is submitted.
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuRetr>("OBJ #").status) << "no source, nothing to compare";
  EXPECT_EQ((Argv{"rtrv", "OBJ", "#", "-m", "VSRV01:ZEB.TERM.PROC.1"}), lastCall());
}

TEST_F(VarnuTransferTest, SendTracesItsArgumentsAndEnds) {
  // The single-quoted target arrives as one argument, traced inside double quotes. The source
  // starts as VSRV01, is replaced by the "#" from argv[3], and ends empty, so no -w is passed. The
  // tool gets "T 2" without quotes.
  execute<TCommandVarnuSend>("OBJ - 'T 2' #");
  const char* scope = "TCommandVarnuSend::doExecute";
  EXPECT_TRUE(traced("[I]", scope, "Arg count: 4"));
  EXPECT_TRUE(traced("[I]", scope, "Argv#2 = '\"T 2\"'"));
  EXPECT_TRUE(traced("[I]", scope, "Source at beginning: 'VSRV01'"));
  EXPECT_TRUE(traced("[I]", scope, "Source after argv[3]: '#'"));
  EXPECT_TRUE(traced("[I]", scope, "Source: ''"));
  EXPECT_TRUE(traced("[I]", scope, "Target: '\"T 2\"'"));
  EXPECT_EQ((Argv{"send", "OBJ", "T 2", "-m", termination}), lastCall());
}

TEST_F(VarnuTransferTest, RetrieveFileDeletesTheLocalFileFirst) {
  // The local file exists before the retrieve so that its removal can be observed.
  std::string local = dir_.write("local.txt", "old");
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuRetrFile>("F1 SRC " + local).status);
  EXPECT_FALSE(std::filesystem::exists(local));

  dir_.write("local.txt", "old");
  // rtrvf now exits with code 1 and no output, so the command reports statusError; the local file
  // must still be gone.
  reply("rtrvf", "", 1);
  EXPECT_EQ(statusError, execute<TCommandVarnuRetrFile>("F1 SRC " + local).status);
  EXPECT_FALSE(std::filesystem::exists(local)) << "also when the submission fails";

  std::string spaced = dir_.write("local file.txt", "old");
  // A quoted path with a space reaches the tool as one -y argument.
  execute<TCommandVarnuRetrFile>("F1 SRC '" + spaced + "'");
  EXPECT_FALSE(std::filesystem::exists(spaced));
  EXPECT_EQ((Argv{"rtrvf", "F1", "SRC", "-y", spaced, "-m", termination}), lastCall());
}

TEST_F(VarnuTransferTest, DeletesNeverFail) {
  // Deleting a missing object makes the tool return 1. The status stays statusSuccess and the code
  // 1 is kept in returnCode.
  TCommandResult result = execute<TCommandVarnuDel>("NOT-THERE T1");
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(1, result.returnCode);

  // With no tool to start, both deletes still succeed with returnCode -1 and leave a fatal trace
  // line.
  useTool(missingTool());
  const struct {
    const char* scope;
    CommandRun run;
  } cases[] = {
      {"TCommandVarnuDel::doExecute", runner<TCommandVarnuDel>()},
      {"TCommandVarnuDelF::doExecute", runner<TCommandVarnuDelF>()},
  };
  for (const auto& c : cases) {
    result = c.run(*this, "F1");
    EXPECT_EQ(statusSuccess, result.status) << c.scope;
    EXPECT_EQ(-1, result.returnCode) << c.scope;
    EXPECT_TRUE(traced("[F]", c.scope, "agent execution failed")) << c.scope;
  }
}

TEST_F(VarnuTransferTest, SubmissionFailures) {
  // With no tool to start, every submitting command reports statusError with submitted 1 and
  // returnCode -1. Contrast the skipped case, where submitted is 0.
  useTool(missingTool());
  const CommandRun runs[] = {runner<TCommandVarnuSend>(), runner<TCommandVarnuSendF>(),
                             runner<TCommandVarnuRetr>(), runner<TCommandVarnuRetrFile>(),
                             runner<TCommandVarnuExec>()};
  for (const CommandRun& run : runs) {
    TCommandResult result = run(*this, "OBJ");
    EXPECT_EQ(statusError, result.status);
    EXPECT_EQ(1, result.submitted);
    EXPECT_EQ(-1, result.returnCode);
  }
}

// onTerminate takes eight strings. In the cases below, index 1 becomes serverName and index 3
// becomes sequenceNumber. An index 6 value of "513" gives statusSuccess and "2" gives
// statusFailure.
TEST_F(VarnuTransferTest, AsynchronousCommandsCompleteThroughTheAgentCompletion) {
  std::unique_ptr<TCommand> commands[] = {
      std::make_unique<TCommandVarnuSend>(String("OBJ"), "send", 1),
      std::make_unique<TCommandVarnuSendF>(String("F1"), "sndf", 1),
      std::make_unique<TCommandVarnuRetr>(String("OBJ"), "retrieve", 1),
      std::make_unique<TCommandVarnuRetrFile>(String("F1"), "retrievefile", 1),
      std::make_unique<TCommandVarnuExec>(String("prog"), "exec", 1),
  };
  StringArray arguments(8);
  const char* values[] = {"zeb", "VSRV01", "ZEBHOST", "9", "x", "0", "513", "0"};
  for (int i = 0; i < 8; ++i) arguments[i] = String(values[i]);
  for (auto& command : commands) {
    TCommandResult result = command->onTerminate(arguments);
    EXPECT_EQ(statusSuccess, result.status) << command->getName().toMultiByte();
    EXPECT_EQ(9, result.sequenceNumber);
    EXPECT_EQ(String("VSRV01"), result.serverName);
  }
  arguments[6] = String("2");
  EXPECT_EQ(statusFailure, commands[0]->onTerminate(arguments).status);
  TCommandVarnuDel del(String("OBJ"), "del", 0);
  // The delete is made with asynchronous 0, and onTerminate returns statusError for it.
  EXPECT_EQ(statusError, del.onTerminate(arguments).status) << "a synchronous command cannot be completed";
}

}  // namespace
