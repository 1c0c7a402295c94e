// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tcommandvarnucatalogue.h"

#include <gtest/gtest.h>

#include <functional>

#include "agents/varnu/varnusim.h"

namespace {

// The fixture's catalogue state: one line per object, with the name, a tab, and target=status
// pairs.
class VarnuCatalogueTest : public VarnuSimTest {
 public:
  // The catalogue holds PKG1, installed on this system.
  void catalogued() { writeState("catalogue", "PKG1\tZEBHOST=installed\n"); }
};

using CommandRun = std::function<TCommandResult(VarnuCatalogueTest&, const std::string&)>;

// Wraps execute<C> with its default name and flag, so a table row can choose its command class.
template <class C>
CommandRun runner() {
  return [](VarnuCatalogueTest& t, const std::string& parameters) { return t.execute<C>(parameters); };
}

struct CommandLineCase {
  const char* what;
  CommandRun run;
  const char* parameters;
  Argv expected;
};

// Each row runs one command and compares the arguments the simulated tool last received. bld drops
// extra parameters. uncat adds "-d -f" only for lower-case "force". cat passes its parameters on,
// with quotes removed. inst turns each target after "force" or "-" into "-w target", adds "-i -f"
// when forced, and ends with -m.
TEST_F(VarnuCatalogueTest, CommandLinesAsTheToolReceivesThem) {
  catalogued();
  const CommandLineCase cases[] = {
      {"ls", runner<TCommandVarnuLs>(), "PKG1", {"ls", "PKG1"}},
      {"ls on a target", runner<TCommandVarnuLs>(), "PKG1 VSRV01", {"ls", "PKG1", "-w", "VSRV01"}},
      {"lscm", runner<TCommandVarnuLscm>(), "PKG1", {"lscm", "PKG1"}},
      {"lscm on a target", runner<TCommandVarnuLscm>(), "PKG1 VSRV01", {"lscm", "PKG1", "-w", "VSRV01"}},
      {"bld", runner<TCommandVarnuBld>(), "PKG2 ignored", {"bld", "PKG2"}},
      {"delcm", runner<TCommandVarnuDelCm>(), "PKG1 ZEBHOST", {"delcm", "PKG1", "-w", "ZEBHOST"}},
      {"uncat", runner<TCommandVarnuUncat>(), "PKG2", {"uncat", "PKG2"}},
      {"uncat force", runner<TCommandVarnuUncat>(), "PKG2 force", {"uncat", "PKG2", "-d", "-f"}},
      {"uncat FORCE", runner<TCommandVarnuUncat>(), "PKG2 FORCE", {"uncat", "PKG2"}},
      {"cat", runner<TCommandVarnuCat>(), "PKG3 'a b'  c", {"cat", "PKG3", "a b", "c"}},
      {"cat alone", runner<TCommandVarnuCat>(), "", {"cat"}},
      {"inst",
       runner<TCommandVarnuInst>(),
       "PKG1 - ZEBHOST VSRV01",
       {"inst", "PKG1", "-w", "ZEBHOST", "-w", "VSRV01", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}},
      {"inst force",
       runner<TCommandVarnuInst>(),
       "PKG1 force ZEBHOST",
       {"inst", "PKG1", "-i", "-f", "-w", "ZEBHOST", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}},
  };
  for (const CommandLineCase& c : cases) {
    c.run(*this, c.parameters);
    EXPECT_EQ(c.expected, lastCall()) << c.what;
  }
}

// Credentials follow every other argument, even the -m of an install. A cat without parameters
// sends the credentials alone.
TEST_F(VarnuCatalogueTest, CredentialsGoLast) {
  catalogued();
  config("user", "admin");
  config("password", "pw");
  TAgentVarnu::setUser(String("admin"));
  TAgentVarnu::setPassword(String("pw"));
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuLs>("PKG1 ZEBHOST").status);
  EXPECT_EQ((Argv{"ls", "PKG1", "-w", "ZEBHOST", "-u", "admin", "-p", "pw"}), lastCall());
  execute<TCommandVarnuCat>("");
  EXPECT_EQ((Argv{"cat", "-u", "admin", "-p", "pw"}), lastCall());
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuInst>("PKG1 force ZEBHOST").status);
  EXPECT_EQ((Argv{"inst", "PKG1", "-i", "-f", "-w", "ZEBHOST", "-m", "ZEBHOST:ZEB.TERM.PROC.1", "-u", "admin",
                  "-p", "pw"}),
            lastCall());
}

// A password without a user adds only "-p" and the password.
TEST_F(VarnuCatalogueTest, PasswordAlone) {
  config("password", "pw");
  TAgentVarnu::setPassword(String("pw"));
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuBld>("PKG9").status);
  EXPECT_EQ((Argv{"bld", "PKG9", "-p", "pw"}), lastCall());
}

// The tool receives the real password, while the traced command line shows asterisks. The message
// log records the run with message ZEB0034 and never shows the password.
TEST_F(VarnuCatalogueTest, PasswordIsShownInNoTraceNorMessage) {
  config("password", "Hidden42");
  TAgentVarnu::setPassword(String("Hidden42"));
  catalogued();
  execute<TCommandVarnuCat>("PKG5");
  execute<TCommandVarnuLs>("PKG1");
  execute<TCommandVarnuInst>("PKG1 - ZEBHOST");
  EXPECT_EQ((Argv{"inst", "PKG1", "-w", "ZEBHOST", "-m", "ZEBHOST:ZEB.TERM.PROC.1", "-p", "Hidden42"}),
            lastCall());
  EXPECT_TRUE(
      traced("[I]", "TCommandVarnuCat::doExecute", "executing agent with command line: cat PKG5  -p ********"));
  EXPECT_EQ(std::string::npos, traceText().find("Hidden42"));
  EXPECT_EQ(std::string::npos, logText().find("Hidden42"));
  EXPECT_NE(std::string::npos, logText().find("ZEB0034 [I] Executing external program"));
}

// The simulator's ls output for PKG1 has five lines. The line count and the matching "Global file
// name" line are traced at level V.
TEST_F(VarnuCatalogueTest, ListFindsTheGlobalName) {
  catalogued();
  TCommandResult result = execute<TCommandVarnuLs>("PKG1");
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(0, result.returnCode);
  EXPECT_TRUE(traced("[I]", "TCommandVarnuLs::doExecute", "execution successful, parsing output..."));
  EXPECT_TRUE(traced("[V]", "TCommandVarnuLs::doExecute", "output length is 5 line(s)"));
  EXPECT_TRUE(traced("[V]", "TCommandVarnuLs::doExecute", "Global file name:      PKG1"));
  EXPECT_TRUE(traced("[I]", "TCommandVarnuLs::doExecute", "global name found"));
}

// One case of tool output: its exit code, the status the command must return, and the trace line
// that decides it.
struct OutputCase {
  const char* what;
  const char* output;
  int code;
  int status;
  const char* tag;  // of the deciding trace line; null when none
  const char* trace;
};

// Four lines fail as too short whatever they hold; the five-line cases show that five is enough.
const char fourLines[] = "Object:  \"MY PKG\"\r\nGlobal file name:      \"MY PKG\"\r\nType: x\r\nVersion: 1\r\n";
// A blank line counts toward the five. The upper-case key still matches, and "MY PKG" inside a
// path with a suffix still matches 'my pkg', so the name only has to appear within the line and
// case does not matter.
const char fiveLines[] =
    "Object: x\r\n\r\nGLOBAL FILE NAME:      \\\\HOST\\\"MY PKG\".V1\r\nType: x\r\nVersion: 1\r\n";
// "my pkg" appears only on a line other than the global-name line, which names OTHER, so the name
// is not found.
const char otherName[] = "a\r\nb\r\nGlobal file name: OTHER\r\nd\r\nmy pkg\r\n";

// Every case lists 'my pkg'. A failing tool gives statusFailure with the tool's exit code and no
// deciding trace line to check.
TEST_F(VarnuCatalogueTest, ListOutputChecks) {
  const OutputCase cases[] = {
      {"four lines", fourLines, 0, statusFailure, "[E]", "output is only 4 line(s): too short"},
      {"name inside a longer upper-case name", fiveLines, 0, statusSuccess, "[I]", "global name found"},
      {"name elsewhere only", otherName, 0, statusFailure, "[W]", "cannot find global name in the output"},
      {"tool failed", fiveLines, 1, statusFailure, nullptr, nullptr},
  };
  for (const OutputCase& c : cases) {
    reply("ls", c.output, c.code);
    TCommandResult result = execute<TCommandVarnuLs>("'my pkg'");
    EXPECT_EQ(c.status, result.status) << c.what;
    EXPECT_EQ(c.code, result.returnCode) << c.what;
    if (c.tag != nullptr) {
      EXPECT_TRUE(traced(c.tag, "TCommandVarnuLs::doExecute", c.trace)) << c.what;
    }
  }
  // The quoted parameter reaches the tool as one argument, without its quotes.
  EXPECT_EQ((Argv{"ls", "my pkg"}), lastCall());
}

// lscm also reads an installation status line after the name line. "installed" passes, while
// "available" fails with the trace line about the global name.
TEST_F(VarnuCatalogueTest, ListCatalogueChecksTheInstalledStatus) {
  const char header[] = "Object: x\r\nGlobal file name:      PKG1\r\nType: x\r\nVersion: 1\r\n";
  const OutputCase cases[] = {
      {"installed", "Installation status:  installed\r\n", 0, statusSuccess, "[I]", "global name found"},
      {"negated", "Installation status:  not installed\r\n", 0, statusSuccess, nullptr, nullptr},
      {"available", "Installation status:  available\r\n", 0, statusFailure, "[E]",
       "cannot find global name in the output"},
  };
  for (const OutputCase& c : cases) {
    reply("lscm", std::string(header) + c.output, c.code);
    EXPECT_EQ(c.status, execute<TCommandVarnuLscm>("PKG1").status) << c.what;
    if (c.tag != nullptr) {
      EXPECT_TRUE(traced(c.tag, "TCommandVarnuLscm::doExecute", c.trace)) << c.what;
    }
  }
  // A status line placed before the name line does not count, so the order of the lines decides
  // the result.
  reply("lscm", "Installation status:  installed\r\nGlobal file name:      PKG1\r\na\r\nb\r\nc\r\n");
  EXPECT_EQ(statusFailure, execute<TCommandVarnuLscm>("PKG1").status) << "a status line before the name";
}

// The simulated catalogue decides lscm by target. PKG1 without a target succeeds, while on VSRV01,
// where it is only sent, it fails. PKG2 fails because it is not catalogued.
TEST_F(VarnuCatalogueTest, ListCatalogueAgainstTheSimulatedCatalogue) {
  writeState("catalogue", "PKG1\tZEBHOST=installed\tVSRV01=sent\n");
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuLscm>("PKG1").status);
  EXPECT_EQ(statusFailure, execute<TCommandVarnuLscm>("PKG1 VSRV01").status);
  EXPECT_EQ(statusFailure, execute<TCommandVarnuLscm>("PKG2").status) << "not catalogued";
}

// bld succeeds with one line of output or none, and fails with two lines ("output is too long"). A
// nonzero exit fails and passes the tool's code back, 4 here.
TEST_F(VarnuCatalogueTest, BuildAllowsOneLineAtMost) {
  TCommandResult result = execute<TCommandVarnuBld>("PKG7");
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_NE(std::string::npos, readState("catalogue").find("PKG7"));
  EXPECT_TRUE(traced("[V]", "TCommandVarnuBld::doExecute", "output length is 1 line(s)"));

  reply("bld", "");
  EXPECT_EQ(statusSuccess, execute<TCommandVarnuBld>("PKG7").status) << "no output";
  reply("bld", "built\r\nwith a warning\r\n");
  EXPECT_EQ(statusFailure, execute<TCommandVarnuBld>("PKG7").status);
  EXPECT_TRUE(traced("[E]", "TCommandVarnuBld::doExecute", "output is too long"));
  reply("bld", "", 4);
  result = execute<TCommandVarnuBld>("PKG7");
  EXPECT_EQ(statusFailure, result.status);
  EXPECT_EQ(4, result.returnCode);
}

// delcm, uncat and cat report success with submitted 0 even for an unknown object. The tool's exit
// code is still passed back as returnCode, 1 in the uncat case.
TEST_F(VarnuCatalogueTest, CatalogueChangesSucceedWhateverTheToolSays) {
  const CommandRun runs[] = {runner<TCommandVarnuDelCm>(), runner<TCommandVarnuUncat>(),
                             runner<TCommandVarnuCat>()};
  for (const CommandRun& run : runs) {
    TCommandResult result = run(*this, "NOT-THERE VSRV01");
    EXPECT_EQ(statusSuccess, result.status);
    EXPECT_EQ(0, result.submitted);
  }
  EXPECT_EQ(1, execute<TCommandVarnuUncat>("GONE").returnCode) << "the simulator knows no such object";
}

// When the tool cannot start, each catalogue command gives statusError, return code -1 and a trace
// line at level F.
TEST_F(VarnuCatalogueTest, ToolThatCannotStartIsAnError) {
  useTool(missingTool());
  const struct {
    const char* scope;
    CommandRun run;
  } cases[] = {
      {"TCommandVarnuLs::doExecute", runner<TCommandVarnuLs>()},
      {"TCommandVarnuLscm::doExecute", runner<TCommandVarnuLscm>()},
      {"TCommandVarnuBld::doExecute", runner<TCommandVarnuBld>()},
      {"TCommandVarnuDelCm::doExecute", runner<TCommandVarnuDelCm>()},
      {"TCommandVarnuUncat::doExecute", runner<TCommandVarnuUncat>()},
      {"TCommandVarnuCat::doExecute", runner<TCommandVarnuCat>()},
  };
  for (const auto& c : cases) {
    TCommandResult result = c.run(*this, "PKG1");
    EXPECT_EQ(statusError, result.status) << c.scope;
    EXPECT_EQ(-1, result.returnCode) << c.scope;
    EXPECT_TRUE(traced("[F]", c.scope, "agent execution failed")) << c.scope;
  }
}

// An asynchronous install returns at submission with submitted 1, the server and the sequence
// number. The install itself waits in the simulator's queue, as "simctl queue" shows.
TEST_F(VarnuCatalogueTest, InstallWaitsForTheAgent) {
  catalogued();
  TCommandResult result = execute<TCommandVarnuInst>("PKG1 - VSRV01", "install", 1);
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(1, result.submitted);
  EXPECT_EQ(String("VSRV01"), result.serverName);
  EXPECT_EQ(1, result.sequenceNumber);
  simtest::Run queue = simtest::run({kesp(), "simctl", "queue"});
  EXPECT_EQ("1\tinst\tPKG1\n", queue.out);
}

// "@file" reads the targets from the [Targets] section of a profile: lines are trimmed, "name =
// value" becomes "name=value", other sections are ignored, and so are parameters after the file.
TEST_F(VarnuCatalogueTest, InstallTargetsFromAProfile) {
  std::string withSection =
      dir_.write("targets.ini", "[Other]\r\nX\r\n[Targets]\r\nZEBHOST\r\n  VSRV01  \r\nname = value\r\n");
  execute<TCommandVarnuInst>("PKG1 - @" + withSection + " IGNORED");
  EXPECT_EQ(
      (Argv{"inst", "PKG1", "-w", "ZEBHOST", "-w", "VSRV01", "-w", "name=value", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}),
      lastCall());

  // A profile without [Targets] and a file that does not exist both give statusError before any
  // tool call.
  size_t before = calls().size();
  std::string without = dir_.write("other.ini", "[Other]\r\nZEBHOST\r\n");
  TCommandResult result = execute<TCommandVarnuInst>("PKG1 - @" + without);
  EXPECT_EQ(statusError, result.status);
  EXPECT_EQ(0, result.submitted);
  EXPECT_EQ(-1, result.returnCode);
  EXPECT_EQ(statusError, execute<TCommandVarnuInst>("PKG1 - @" + dir_.file("missing.ini")).status);
  EXPECT_EQ(before, calls().size()) << "nothing is submitted without targets";
}

// An install without targets fails before any call of the tool, and the trace names
// makeTargetList.
TEST_F(VarnuCatalogueTest, InstallWithoutTargetsIsAnError) {
  EXPECT_EQ(statusError, execute<TCommandVarnuInst>("PKG1 force").status);
  EXPECT_EQ(statusError, execute<TCommandVarnuInst>("PKG1").status);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(traced("[E]", "::makeTargetList", "array of targets is empty"));
}

// Seventeen targets do not go on the inst call itself. The test expects two addgp calls and one
// inst naming the group zebgrp0.
TEST_F(VarnuCatalogueTest, InstallOnManyTargetsGoesThroughAGroup) {
  std::string parameters = "PKG1 -";
  for (int i = 1; i <= 17; ++i) parameters += " T" + std::to_string(i);
  execute<TCommandVarnuInst>(parameters);
  EXPECT_EQ(2u, callsOf("addgp").size());
  EXPECT_EQ((Argv{"inst", "PKG1", "-w", "zebgrp0", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}), lastCall());
}

// onTerminate takes the eight arguments of the agent's completion. The fourth, 17, becomes the
// sequence number. A seventh argument of 513 gives success and 514 gives failure.
TEST_F(VarnuCatalogueTest, InstallCompletesThroughTheAgentCompletion) {
  TCommandVarnuInst command(String("PKG1 - ZEBHOST"), "install", 1);
  StringArray arguments(8);
  const char* values[] = {"zeb", "VSRV01", "ZEBHOST", "17", "inst", "0", "513", "0"};
  for (int i = 0; i < 8; ++i) arguments[i] = String(values[i]);
  TCommandResult result = command.onTerminate(arguments);
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(17, result.sequenceNumber);
  arguments[6] = String("514");
  EXPECT_EQ(statusFailure, command.onTerminate(arguments).status);
}

}  // namespace
