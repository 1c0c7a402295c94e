// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agents/kesp2/kesp2fixture.h"
#include "agents/kesp2/tcommandkesp2bld.h"
#include "agents/kesp2/tcommandkesp2exec.h"
#include "agents/kesp2/tcommandkesp2inst.h"
#include "agents/kesp2/tcommandkesp2ls.h"
#include "agents/kesp2/tcommandkesp2lscm.h"
#include "agents/kesp2/tcommandkesp2rrun.h"
#include "agents/kesp2/tcommandkesp2unimplemented.h"

namespace {

using Args = std::vector<std::string>;

// Path of the exitwith helper: the remote-run cases pass it a number as its first argument and
// expect that number back as the return code, so " 3" gives 3 and " 255" gives 255.
std::string exitWith() { return simtest::testProgram("exitwith"); }

// ----- What reaches the tools ---------------------------------------------

struct CommandLineCase {
  // Becomes the instantiated test's name through the generator lambda at the end of the suite, so
  // each label must be unique and use only letters, digits and underscores, as googletest requires
  // of parameter names.
  const char* label;
  // Address of execute instantiated for one command class; the test calls it with the case's
  // parameter string, the name "cmd" and 0 as the third value.
  TCommandResult (*execute)(const char*, const char*, int);
  const char* parameters;
  // Compared whole with the one recorded call, so a missing or extra element fails; the leading "E
  // qdx.exe" is the tool prefix that holds when no remote parameters are set.
  Args arguments;  // what the remote-execution tool receives
};

// Each case runs in its own fixture instance, so calls recorded for one case are not counted in
// another.
class Kesp2CommandLineTest : public Kesp2CommandTest, public ::testing::WithParamInterface<CommandLineCase> {};

// The result is ignored because only the command line matters here; the ASSERT stops before
// indexing when the tool ran zero times or more than once.
TEST_P(Kesp2CommandLineTest, ToolReceivesTheseArguments) {
  const CommandLineCase& c = GetParam();
  c.execute(c.parameters, "cmd", 0);
  std::vector<Args> rexec = callsOf("qdxrexec.exe");
  ASSERT_EQ(rexec.size(), 1u);
  EXPECT_EQ(rexec[0], c.arguments);
}

// Expands to the address of execute for Class, which converts to the function pointer held in
// CommandLineCase.
#define KESP2_RUN(Class) &execute<Class>

// Quotes are resolved before the tool sees the words: 'my cat' and "C:\my pkgs\my app.pkg" each
// arrive as one unquoted element. Without a third word, a build's output is fs: plus the last path
// part up to its first dot plus .chf, so app.beta.pkg gives app.chf and tool gives tool.chf.
// Install passes force only for lowercase force; FORCE or any other word becomes noforce, and
// nothing is added when the word is missing. Lscm keeps only its first word.
INSTANTIATE_TEST_SUITE_P(
    Commands, Kesp2CommandLineTest,
    ::testing::Values(
        CommandLineCase{"ListOne", KESP2_RUN(TCommandKesp2Ls), "CAT.ONE", {"E", "qdx.exe", "list", "CAT.ONE"}},
        CommandLineCase{"ListWithTarget",
                        KESP2_RUN(TCommandKesp2Ls),
                        "CAT.ONE TGT1",
                        {"E", "qdx.exe", "list", "CAT.ONE", "-w", "TGT1"}},
        CommandLineCase{"ListNameWithBlank",
                        KESP2_RUN(TCommandKesp2Ls),
                        "'my cat' TGT1",
                        {"E", "qdx.exe", "list", "my cat", "-w", "TGT1"}},
        CommandLineCase{"Lscm", KESP2_RUN(TCommandKesp2Lscm), "OBJ.A extra", {"E", "qdx.exe", "list", "OBJ.A"}},
        CommandLineCase{"BuildWindowsPath",
                        KESP2_RUN(TCommandKesp2Bld),
                        "C:\\pkgs\\app.beta.pkg",
                        {"E", "qdx.exe", "build", "C:\\pkgs\\app.beta.pkg", "fs:app.chf"}},
        CommandLineCase{"BuildLocalPath",
                        KESP2_RUN(TCommandKesp2Bld),
                        "/srv/pkgs/app.pkg",
                        {"E", "qdx.exe", "build", "/srv/pkgs/app.pkg", "fs:app.chf"}},
        CommandLineCase{"BuildNameWithoutDot",
                        KESP2_RUN(TCommandKesp2Bld),
                        "pkgs\\tool",
                        {"E", "qdx.exe", "build", "pkgs\\tool", "fs:tool.chf"}},
        CommandLineCase{"BuildPathWithBlanks",
                        KESP2_RUN(TCommandKesp2Bld),
                        "\"C:\\my pkgs\\my app.pkg\"",
                        {"E", "qdx.exe", "build", "C:\\my pkgs\\my app.pkg", "fs:my app.chf"}},
        CommandLineCase{"BuildForServer",
                        KESP2_RUN(TCommandKesp2Bld),
                        "pkg SRV1",
                        {"E", "qdx.exe", "build", "pkg", "fs:pkg.chf", "/s:SRV1"}},
        CommandLineCase{"BuildNamed",
                        KESP2_RUN(TCommandKesp2Bld),
                        "pkg SRV1 name",
                        {"E", "qdx.exe", "build", "pkg", "fs:name", "/s:SRV1"}},
        CommandLineCase{"InstallForce",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A force",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "force"}},
        CommandLineCase{"InstallNoforce",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A noforce",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "noforce"}},
        CommandLineCase{"InstallForceInCapitals",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A FORCE",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "noforce"}},
        CommandLineCase{"InstallOtherWord",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A false",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "noforce"}},
        CommandLineCase{"InstallNoOption",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A"}},
        CommandLineCase{"InstallOnTarget",
                        KESP2_RUN(TCommandKesp2Inst),
                        "OBJ.A force TGT1",
                        {"E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "force", "TGT1"}},
        CommandLineCase{"ExecThreeArguments",
                        KESP2_RUN(TCommandKesp2Exec),
                        "setup.cmd 'two words' x",
                        {"E", "qdxproxy.exe", "ADD", "exec", "setup.cmd", "two words", "x"}},
        CommandLineCase{"RemoteRun", KESP2_RUN(TCommandKesp2RRun), "true 'a b' c", {"E", "true", "a b", "c"}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& tested) { return std::string(tested.param.label); });

// The parameters lose their outer blanks, go before the tool prefix, and are split on blanks.
// Every remote call, the remote run included, therefore starts with -h host1, while install still
// names qdxproxy.exe after E.
TEST_F(Kesp2CommandTest, ParametersOfTheRemoteToolComeFirstTrimmed) {
  TAgentKesp2::setRexecParameters(String("  -h host1  "));
  EXPECT_EQ(TAgentKesp2::getToolPrefix(), String("-h host1 E qdx.exe "));
  execute<TCommandKesp2Ls>("CAT.ONE");
  execute<TCommandKesp2Inst>("OBJ.A force");
  execute<TCommandKesp2RRun>("true");
  EXPECT_EQ(callsOf("qdxrexec.exe"), (std::vector<Args>{
                                         {"-h", "host1", "E", "qdx.exe", "list", "CAT.ONE"},
                                         {"-h", "host1", "E", "qdxproxy.exe", "ADD", "install", "OBJ.A", "force"},
                                         {"-h", "host1", "E", "true"},
                                     }));
}

// The remote-execution program and the proxy in a folder with a blank,
// named as they are or in double quotes: each is one element; the
// parameters are options, split as written.
TEST_F(Kesp2CommandTest, ToolPathsWithABlankNeedNoQuotes) {
  // A folder whose name holds a blank, filled with copies of the three programs so that the paths
  // given to the agent really contain one.
  const std::string tools = dir.file("Agent Tools");
  std::filesystem::create_directories(tools);
  for (const char* name : {"qdxrexec.exe", "qdx.exe", "qdxproxy.exe"}) {
    const std::filesystem::path original(simtest::simProgram(name));
    std::filesystem::copy_file(original, tools + "/" + original.filename().string());
  }
  // Takes the file name simProgram gives for qdxrexec.exe, the file copied above, while the proxy
  // path uses its literal name.
  const std::string rexec =
      tools + "/" + std::filesystem::path(simtest::simProgram("qdxrexec.exe")).filename().string();
  const std::string proxy = tools + "/qdxproxy.exe";
  // One pass uses the bare paths and one wraps each path in double quotes; both must give
  // identical argument lists. The double blank in "-h  host1" checks that splitting drops empty
  // pieces.
  for (const std::string quote : {"", "\""}) {
    SCOPED_TRACE("quote: " + quote);
    TAgentKesp2::setRexecProgram(String((quote + rexec + quote).c_str()));
    TAgentKesp2::setProxyProgram(String((quote + proxy + quote).c_str()));
    TAgentKesp2::setRexecParameters(String("-h  host1"));
    // Counts the calls already recorded, so the checks below look only at the two calls made in
    // this pass.
    const size_t before = callsOf("qdxrexec.exe").size();
    EXPECT_EQ(execute<TCommandKesp2Ls>("CAT.ONE").returnCode, 0);
    execute<TCommandKesp2Inst>("OBJ.A force");
    const std::vector<Args> made = callsOf("qdxrexec.exe");
    ASSERT_EQ(made.size(), before + 2);
    EXPECT_EQ(made[before], (Args{"-h", "host1", "E", "qdx.exe", "list", "CAT.ONE"}));
    // The proxy arrives as one element holding its full path, blank included and without quotes,
    // while list still names the bare catalogue tool qdx.exe.
    EXPECT_EQ(made[before + 1], (Args{"-h", "host1", "E", proxy, "ADD", "install", "OBJ.A", "force"}));
  }
}

// Both with no parameters and with parameters made only of blanks, the prefix is the letter E and
// the catalogue tool, with no leading blank.
TEST_F(Kesp2CommandTest, WithoutParametersTheToolPrefixIsTheCatalogueTool) {
  EXPECT_EQ(TAgentKesp2::getToolPrefix(), String("E qdx.exe "));
  TAgentKesp2::setRexecParameters(String("   "));
  EXPECT_EQ(TAgentKesp2::getToolPrefix(), String("E qdx.exe "));
}

// ----- Catalogue commands -------------------------------------------------

TEST_F(Kesp2CommandTest, ListNeedsFiveLines) {
  // Four lines are one short of the five that list needs. The status is failure while the return
  // code stays 0, so the line count decides here, not the exit code.
  cannedReply("list", toolLines({"1", "2", "3", "4"}));
  TCommandResult shortList = execute<TCommandKesp2Ls>("CAT.ONE");
  EXPECT_EQ(shortList.status, statusFailure);
  EXPECT_EQ(shortList.returnCode, 0);
  EXPECT_TRUE(traced("[E]", "TCommandKesp2Ls::doExecute", "output is only 4 line(s): too short"));

  // An empty fifth line still counts, so the check counts lines, not lines with text.
  cannedReply("list", toolLines({"1", "2", "3", "4", ""}));
  TCommandResult fullList = execute<TCommandKesp2Ls>("CAT.ONE");
  EXPECT_EQ(fullList.status, statusSuccess);
  EXPECT_EQ(fullList.returnCode, 0);
  EXPECT_EQ(fullList.submitted, 0);
}

// A Linux tool ends its lines with LF alone: five of them are five lines.
TEST_F(Kesp2CommandTest, ListCountsLinesEndedByLineFeeds) {
  // Five lines ended by LF alone pass. The second reply mixes one CR LF with LF ends and holds
  // four lines, so a CR LF counts as one line end, not two.
  cannedReply("list", "1\n2\n3\n4\n5\n");
  EXPECT_EQ(execute<TCommandKesp2Ls>("CAT.ONE").status, statusSuccess);
  cannedReply("list", "1\n2\r\n3\n4\n");
  EXPECT_EQ(execute<TCommandKesp2Ls>("CAT.ONE").status, statusFailure);
  EXPECT_TRUE(traced("[E]", "TCommandKesp2Ls::doExecute", "output is only 4 line(s): too short"));
}

TEST_F(Kesp2CommandTest, ListOfAnUnknownEntryIsTooShort) {
  // With no canned reply, the tool's own listing for an unknown name has too few lines to pass.
  EXPECT_EQ(execute<TCommandKesp2Ls>("NO.SUCH.ENTRY").status, statusFailure);
}

// A listing of nine lines whose ninth carries the mark in column 34.
std::string listing(const std::string& ninthLine) {
  // The header and seven more lines put the argument on the ninth line. The mark sits at index 33,
  // which is why the cases pass 33 characters before it.
  return toolLines({"QDX0100I Catalogue listing", "", "", "", "", "", "", "Name", ninthLine});
}

struct LscmCase {
  const char* label;
  std::string output;
  // Either statusSuccess or statusFailure; the return code is expected to be 0 in every case
  // because the canned replies give no exit code.
  int status;
  const char* error;  // the [E] trace line, or null
};

class Kesp2LscmTest : public Kesp2CommandTest, public ::testing::WithParamInterface<LscmCase> {};

// Only the listing changes between cases; the trace check runs only when the case names an [E]
// message.
TEST_P(Kesp2LscmTest, DecidesFromTheNinthLine) {
  const LscmCase& c = GetParam();
  cannedReply("list", c.output);
  TCommandResult result = execute<TCommandKesp2Lscm>("OBJ.A");
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.returnCode, 0);
  if (c.error != nullptr) {
    EXPECT_TRUE(traced("[E]", "TCommandKesp2Lscm::doExecute", c.error));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, Kesp2LscmTest,
    ::testing::Values(LscmCase{"Installed", listing(std::string(33, '.') + "I ZEBHOST"), statusSuccess, nullptr},
                      LscmCase{"MarkIsLastCharacter", listing(std::string(33, ' ') + "I"), statusSuccess, nullptr},
                      LscmCase{"OnlyCatalogued", listing(std::string(33, '.') + "C ZEBHOST"), statusFailure,
                               "cannot find global name in the output"},
                      LscmCase{"LowerCaseMark", listing(std::string(33, '.') + "i"), statusFailure,
                               "cannot find global name in the output"},
                      LscmCase{"NinthLineTooShort", listing(std::string(33, '.')), statusFailure,
                               "cannot find global name in the output"},
                      LscmCase{"EightLines",
                               toolLines({"1", "2", "3", "4", "5", "6", "7", std::string(33, '.') + "I"}),
                               statusFailure, "output is only 8 line(s): too short"}),
    [](const ::testing::TestParamInfo<LscmCase>& tested) { return std::string(tested.param.label); });

TEST_F(Kesp2CommandTest, LscmReadsTheCatalogueToolsListing) {
  dir.write("state/packages", "OBJ.A\n");
  ASSERT_EQ(execute<TCommandKesp2Bld>("OBJ.A").status, statusSuccess);
  // Catalogued, but not installed on this system.
  EXPECT_EQ(execute<TCommandKesp2Lscm>("OBJ.A").status, statusFailure);
  EXPECT_TRUE(traced("[E]", "TCommandKesp2Lscm::doExecute", "cannot find global name in the output"));
  // Unknown: the listing stops early.
  EXPECT_EQ(execute<TCommandKesp2Lscm>("OBJ.B").status, statusFailure);
  // OBJ.B was never built, so the listing has four lines and the line count fails before any mark
  // is read.
  EXPECT_TRUE(traced("[E]", "TCommandKesp2Lscm::doExecute", "output is only 4 line(s): too short"));
}

TEST_F(Kesp2CommandTest, BuildOfAKnownPackageSucceeds) {
  dir.write("state/packages", "PKG.ONE\n");
  TCommandResult result = execute<TCommandKesp2Bld>("PKG.ONE");
  EXPECT_EQ(result.status, statusSuccess);
  EXPECT_EQ(result.returnCode, 0);
}

TEST_F(Kesp2CommandTest, BuildFailsOnTheToolsErrorLine) {
  // The tool reports a missing package with exit code 0 and a "QVR" line.
  TCommandResult result = execute<TCommandKesp2Bld>("PKG.MISSING");
  EXPECT_EQ(result.status, statusFailure);
  EXPECT_EQ(result.returnCode, 0);
  // The status is failure while the return code is 0, so the error comes from the first output
  // line and not from the exit code.
  EXPECT_TRUE(traced("[E]", "TCommandKesp2Bld::doExecute", "agent returned an error"));
}

TEST_F(Kesp2CommandTest, BuildLooksAtTheFirstLineOnly) {
  // An error line after the first does not fail the build.
  cannedReply("build", toolLines({"QDX0200I built", "QVR0001E later line"}));
  EXPECT_EQ(execute<TCommandKesp2Bld>("PKG.ONE").status, statusSuccess);
}

TEST_F(Kesp2CommandTest, BuildWithoutOutputSucceeds) {
  // Empty output has no first line to read, so nothing marks an error.
  cannedReply("build", "");
  EXPECT_EQ(execute<TCommandKesp2Bld>("PKG.ONE").status, statusSuccess);
}

TEST_F(Kesp2CommandTest, CatalogueCommandsFailOnAnExitCodeAboveZero) {
  cannedReply("list", toolLines({"1", "2", "3", "4", "5", "6", "7", "8", std::string(33, '.') + "I"}), 3);
  cannedReply("build", "", 1);
  TCommandResult ls = execute<TCommandKesp2Ls>("CAT.ONE");
  TCommandResult lscm = execute<TCommandKesp2Lscm>("OBJ.A");
  TCommandResult bld = execute<TCommandKesp2Bld>("PKG.ONE");
  EXPECT_EQ(ls.status, statusFailure);
  EXPECT_EQ(ls.returnCode, 3);
  EXPECT_EQ(lscm.status, statusFailure);
  EXPECT_EQ(lscm.returnCode, 3);
  EXPECT_EQ(bld.status, statusFailure);
  EXPECT_EQ(bld.returnCode, 1);
}

TEST_F(Kesp2CommandTest, CatalogueCommandsReportAToolThatCannotStart) {
  // The path does not exist, so starting the tool fails. Each command reports statusError with -1
  // and an [F] trace, while a tool that runs and exits above zero gives statusFailure.
  TAgentKesp2::setRexecProgram(String(dir.file("no-such-tool").c_str()));
  for (TCommandResult result : {execute<TCommandKesp2Ls>("CAT.ONE"), execute<TCommandKesp2Lscm>("OBJ.A"),
                                execute<TCommandKesp2Bld>("PKG.ONE")}) {
    EXPECT_EQ(result.status, statusError);
    EXPECT_EQ(result.returnCode, -1);
  }
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Ls::doExecute", "agent execution failed"));
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Lscm::doExecute", "agent execution failed"));
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Bld::doExecute", "agent execution failed"));
}

// ----- Asynchronous commands ------------------------------------------------

TEST_F(Kesp2CommandTest, InstallIsQueuedWithTheAgentsServer) {
  // The asynchronous commands get 1 as the third value throughout. The server name and sequence
  // number come from the proxy's answer, and each request is expected to get a larger number than
  // the one before.
  TCommandResult first = execute<TCommandKesp2Inst>("OBJ.A force", "install", 1);
  TCommandResult second = execute<TCommandKesp2Exec>("setup.cmd a b", "exec", 1);
  EXPECT_EQ(first.status, statusSuccess);
  EXPECT_EQ(first.submitted, 1);
  EXPECT_EQ(first.returnCode, 0);
  EXPECT_EQ(first.serverName, String("KSRV01"));
  EXPECT_GT(first.sequenceNumber, 0);
  EXPECT_EQ(second.status, statusSuccess);
  EXPECT_EQ(second.serverName, String("KSRV01"));
  EXPECT_GT(second.sequenceNumber, first.sequenceNumber);
  EXPECT_TRUE(traced(
      "[I]", "TCommandKesp2Inst::doExecute",
      "execution successful, server is KSRV01, sequence number is " + std::to_string(first.sequenceNumber)));
}

TEST_F(Kesp2CommandTest, ProxyRefusalIsAnError) {
  // When the proxy exits 4, the status is statusError rather than statusFailure. The result still
  // has submitted 1 but keeps no server or number, and both the agent call and the command trace
  // the code.
  cannedReply("ADD", toolLines({"QDXP0020E queue full"}), 4);
  TCommandResult result = execute<TCommandKesp2Inst>("OBJ.A", "install", 1);
  EXPECT_EQ(result.status, statusError);
  EXPECT_EQ(result.submitted, 1);
  EXPECT_EQ(result.returnCode, 4);
  EXPECT_EQ(result.sequenceNumber, 0);
  EXPECT_EQ(result.serverName, String());
  EXPECT_TRUE(traced("[F]", "TAgentKesp2::execAsynchRequest", "agent execution failed with return code 4"));
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Inst::doExecute", "agent execution failed with return code: 4"));
}

TEST_F(Kesp2CommandTest, ExecThatCannotStartIsAnError) {
  // A proxy that cannot start gives -1 as the return code, and submitted is still 1.
  TAgentKesp2::setRexecProgram(String(dir.file("no-such-tool").c_str()));
  TCommandResult result = execute<TCommandKesp2Exec>("setup.cmd", "exec", 1);
  EXPECT_EQ(result.status, statusError);
  EXPECT_EQ(result.submitted, 1);
  EXPECT_EQ(result.returnCode, -1);
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Exec::doExecute", "agent execution failed with return code: -1"));
}

struct AnswerCase {
  const char* label;
  std::vector<std::string> lines;
  const char* server;
  int sequenceNumber;
};

class Kesp2AnswerTest : public Kesp2CommandTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Kesp2AnswerTest, ServerAndNumberAreReadFromColumn21) {
  const AnswerCase& c = GetParam();
  cannedReply("ADD", toolLines(c.lines));
  // asynchCall supplies the start of a proxy request, to which the action and its argument are
  // appended. execAsynchRequest is then called directly, so only the reading of the answer is
  // checked.
  ArgumentVector request = TAgentKesp2::asynchCall();
  request.add(String("exec")).add(String("setup.cmd"));
  TCommandResult result = TAgentKesp2::execAsynchRequest(request);
  EXPECT_EQ(result.status, statusSuccess);
  EXPECT_EQ(result.submitted, 1);
  EXPECT_EQ(result.returnCode, 0);
  EXPECT_EQ(result.serverName, String(c.server));
  EXPECT_EQ(result.sequenceNumber, c.sequenceNumber);
}

// Only lines that begin, after leading blanks or tabs, with Server: or Sequence number: are read,
// and a later match overwrites an earlier one. The value starts at index 20 and loses its
// surrounding blanks. The number is read as a leading integer: 77x gives 77, -5 stays -5 and n/a
// gives 0. In "Sequence number: 4242", index 20 holds the last digit, giving 2. "Server: SRV01" is
// shorter than 21 characters, so the name stays empty. Servers: and Sequence: do not match.
INSTANTIATE_TEST_SUITE_P(
    Answers, Kesp2AnswerTest,
    ::testing::Values(
        AnswerCase{
            "Plain", {"QDXP0010I added", "Server:             SRV01", "Sequence number:    42"}, "SRV01", 42},
        AnswerCase{"LeadingBlanks", {"   Server:             SRV01  ", "\tSequence number:    42"}, "SRV01", 42},
        AnswerCase{
            "LastMatchWins",
            {"Server:             A", "Sequence number:    1", "Server:             B", "Sequence number:    2"},
            "B",
            2},
        AnswerCase{
            "ValueBeyondColumn21", {"Server:                  far", "Sequence number:       77x"}, "far", 77},
        AnswerCase{"NumberRightAfterColon", {"Server: SRV01", "Sequence number: 4242"}, "", 2},
        AnswerCase{"NegativeNumber", {"Sequence number:    -5"}, "", -5},
        AnswerCase{"NotANumber", {"Sequence number:    n/a"}, "", 0},
        AnswerCase{"NoAnswerLines", {"QDXP0010I added"}, "", 0}, AnswerCase{"NoOutput", {}, "", 0},
        AnswerCase{"OtherLinesIgnored",
                   {"Servers:            X", "Server:             S", "Sequence:           9"},
                   "S",
                   0}),
    [](const ::testing::TestParamInfo<AnswerCase>& tested) { return std::string(tested.param.label); });

// The proxy's answer with LF line ends, as a Linux tool writes it: the
// server and the number, not one line that holds both.
TEST_F(Kesp2CommandTest, AnswerWithLineFeedsIsRead) {
  cannedReply("ADD", "QDXP0010I added\nServer:             ZSRV01\nSequence number:    42\n");
  TCommandResult result = execute<TCommandKesp2Inst>("OBJ.A", "install", 1);
  EXPECT_EQ(result.status, statusSuccess);
  EXPECT_EQ(result.serverName, String("ZSRV01"));
  EXPECT_EQ(result.sequenceNumber, 42);
}

TEST_F(Kesp2CommandTest, AsynchronousCommandsAreCompletedByTheAgent) {
  // The commands take the second value as the server, the fourth as the sequence number ("0042"
  // gives 42) and the seventh as the return code; 513 counts as success and 514 as failure.
  StringArray arguments(8);
  const char* values[] = {"zeb", "SRV01", "$kesp2$", "0042", "", "", "513", "x"};
  for (int i = 0; i < 8; ++i) arguments[i] = String(values[i]);

  TCommandKesp2Inst inst(String("OBJ.A"), "install", 1);
  TCommandKesp2Exec exec(String("setup.cmd"), "exec", 1);
  // The transfer command completes the same way as install and exec, even though its own run is
  // optimized away.
  TCommandKesp2Transfer send(String("a b"), "send", 1);
  for (TCommand* command :
       {static_cast<TCommand*>(&inst), static_cast<TCommand*>(&exec), static_cast<TCommand*>(&send)}) {
    TCommandResult result = command->onTerminate(arguments);
    EXPECT_EQ(result.status, statusSuccess);
    EXPECT_EQ(result.submitted, 1);
    EXPECT_EQ(result.returnCode, 513);
    EXPECT_EQ(result.sequenceNumber, 42);
    EXPECT_EQ(result.serverName, String("SRV01"));
  }
  arguments[6] = String("514");
  EXPECT_EQ(inst.onTerminate(arguments).status, statusFailure);
  // Completion reads only the arguments and starts no tool.
  EXPECT_TRUE(calls().empty());
}

TEST_F(Kesp2CommandTest, SynchronousCommandsCannotBeCompleted) {
  StringArray arguments(8);
  arguments[6] = String("513");
  TCommandKesp2Lscm lscm(String("OBJ.A"), "lscm", 0);
  TCommandKesp2RRun rrun(String("true"), "rrun", 0);
  TCommandKesp2Cat cat(String("OBJ.A"), "cat", 0);
  // Completing a synchronous command gives statusError, even with 513 as its return code.
  EXPECT_EQ(lscm.onTerminate(arguments).status, statusError);
  EXPECT_EQ(rrun.onTerminate(arguments).status, statusError);
  EXPECT_EQ(cat.onTerminate(arguments).status, statusError);
}

// ----- Remote run -----------------------------------------------------------

struct RemoteRunCase {
  const char* label;
  std::string parameters;
  int status;
  int returnCode;
};

class Kesp2RemoteRunTest : public Kesp2CommandTest, public ::testing::WithParamInterface<RemoteRunCase> {};

// The remote program's exit code becomes the return code: 0 gives success and any other value
// gives failure, and nothing is submitted.
TEST_P(Kesp2RemoteRunTest, ExitCodeDecides) {
  const RemoteRunCase& c = GetParam();
  TCommandResult result = execute<TCommandKesp2RRun>(c.parameters.c_str(), "rrun");
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.returnCode, c.returnCode);
  EXPECT_EQ(result.submitted, 0);
}

// The remote tool did start here, so the 127 it reports for an unknown program is a failure, not
// an error.
INSTANTIATE_TEST_SUITE_P(
    ExitCodes, Kesp2RemoteRunTest,
    ::testing::Values(RemoteRunCase{"Zero", exitWith() + " 0", statusSuccess, 0},
                      RemoteRunCase{"Three", exitWith() + " 3", statusFailure, 3},
                      RemoteRunCase{"High", exitWith() + " 255", statusFailure, 255},
                      // The remote tool itself reports a program it cannot run.
                      RemoteRunCase{"UnknownProgram", "no-such-program-zeb", statusFailure, 127}),
    [](const ::testing::TestParamInfo<RemoteRunCase>& tested) { return std::string(tested.param.label); });

TEST_F(Kesp2CommandTest, RemoteRunTraces) {
  // A zero exit must give both an [I] line naming the program and a success line.
  execute<TCommandKesp2RRun>((exitWith() + " 0").c_str(), "rrun");
  EXPECT_TRUE(traced("[I]", "TCommandKesp2RRun::doExecute", "Remote execution of: " + exitWith()));
  EXPECT_TRUE(traced("[I]", "TCommandKesp2RRun::doExecute", "execution successful"));
}

TEST_F(Kesp2CommandTest, RemoteRunWhoseToolCannotStartIsAnError) {
  // A tool that cannot start gives statusError and -1, unlike the 127 returned for an unknown
  // remote program.
  TAgentKesp2::setRexecProgram(String(dir.file("no-such-tool").c_str()));
  TCommandResult result = execute<TCommandKesp2RRun>("true", "rrun");
  EXPECT_EQ(result.status, statusError);
  EXPECT_EQ(result.returnCode, -1);
  EXPECT_TRUE(traced("[F]", "TCommandKesp2RRun::doExecute", "execution failed"));
}

// ----- Commands that do nothing -----------------------------------------------

TEST_F(Kesp2CommandTest, CatalogueAndUncatalogueSucceedWithoutRunningAnything) {
  // Both commands report success with return code -1, trace "command not implemented" at [F]
  // level, and start no tool.
  TCommandResult cat = execute<TCommandKesp2Cat>("OBJ.A", "cat");
  TCommandResult uncat = execute<TCommandKesp2Uncat>("OBJ.A", "uncat");
  for (const TCommandResult& result : {cat, uncat}) {
    EXPECT_EQ(result.status, statusSuccess);
    EXPECT_EQ(result.returnCode, -1);
    EXPECT_EQ(result.submitted, 0);
  }
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Cat::doExecute", "command not implemented"));
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Uncat::doExecute", "command not implemented"));
  EXPECT_TRUE(calls().empty());
}

TEST_F(Kesp2CommandTest, TransfersAreOptimizedAwayInsteadOfWaitingForever) {
  for (const char* name : {"send", "retrieve", "retrievefile"}) {
    // Each of the three transfer names returns statusOptimizedAway with no submission, no sequence
    // number and no tool run.
    TCommandResult result = execute<TCommandKesp2Transfer>("OBJ.A TGT1", name, 1);
    EXPECT_EQ(result.status, statusOptimizedAway) << name;
    EXPECT_EQ(result.returnCode, -1);
    EXPECT_EQ(result.submitted, 0);
    EXPECT_EQ(result.sequenceNumber, 0);
  }
  EXPECT_TRUE(traced("[F]", "TCommandKesp2Transfer::doExecute", "command not implemented"));
  EXPECT_TRUE(calls().empty());
}

}  // namespace
