// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tagentvarnu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "agents/varnu/tcommandvarnucatalogue.h"
#include "agents/varnu/tcommandvarnutransfer.h"
#include "agents/varnu/varnusim.h"

namespace {

// One row of the credential table: the user and password set, and the shown argument text expected
// after them.
struct CredentialCase {
  const char* user;
  const char* password;
  const char* expected;
};

// An empty user or password adds no option, and when both are set the user's option comes before
// the password's.
TEST(TAgentVarnuCredentials, AppendsWhatIsSet) {
  const CredentialCase cases[] = {
      {"", "", "ls x"},
      {"admin", "", "ls x -u admin"},
      {"", "secret", "ls x -p secret"},
      {"admin", "secret", "ls x -u admin -p secret"},
  };
  for (const CredentialCase& c : cases) {
    // User and password are static agent state that every later test sees, so they are cleared
    // after the loop.
    TAgentVarnu::setUser(String(c.user));
    TAgentVarnu::setPassword(String(c.password));
    ArgumentVector call = TAgentVarnu::toolCall();
    call.add(String("ls")).add(String("x"));
    TAgentVarnu::addCredentials(call);
    EXPECT_EQ(String(c.expected), call.shownArguments())
        << "user '" << c.user << "' password '" << c.password << "'";
  }
  // Clear the credentials so the tests that follow start with none.
  TAgentVarnu::setUser(String());
  TAgentVarnu::setPassword(String());
}

TEST(TAgentVarnuMask, HidesEverythingAfterThePasswordOption) {
  // Everything after "-p " becomes eight asterisks, so a password of several words is hidden whole
  // and its length is not shown. Text without "-p" comes back unchanged.
  EXPECT_EQ(String("inst a -u admin -p ********"),
            TAgentVarnu::maskPassword(String("inst a -u admin -p two words")));
  EXPECT_EQ(String("cat a -u admin"), TAgentVarnu::maskPassword(String("cat a -u admin")));
}

using TAgentVarnuTest = VarnuSimTest;

// The exec call on "prog" that the asynchronous-request tests submit.
ArgumentVector execProg() {
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("exec")).add(String("prog"));
  return call;
}

// The server name comes from the tool's "svr" command. The second call answers without running the
// tool again, as the single recorded svr call shows.
TEST_F(TAgentVarnuTest, ServerNameIsLearnedOnce) {
  EXPECT_EQ(String("VSRV01"), TAgentVarnu::getServerName());
  EXPECT_EQ(String("VSRV01"), TAgentVarnu::getServerName());
  EXPECT_EQ((std::vector<Argv>{{"svr"}}), callsOf("svr"));
  EXPECT_TRUE(traced("[I]", "TAgentVarnu::getServerName", "Server name: VSRV01"));
}

// A failure is not remembered. A tool that cannot start, a first line other than the server line,
// and a nonzero exit code each give an empty name, and the next call asks again. Two svr calls are
// recorded, because the missing tool never ran.
TEST_F(TAgentVarnuTest, ServerNameIsAskedAgainAfterAFailure) {
  useTool(missingTool());
  EXPECT_EQ(String(), TAgentVarnu::getServerName());
  useTool(kesp());
  reply("svr", "Server status:        active\r\nConnected to server LATE.\r\n");
  // The status line comes first here, so the server line after it is ignored.
  EXPECT_EQ(String(), TAgentVarnu::getServerName()) << "only the first line counts";
  reply("svr", "Connected to server X.\r\n", 1);
  EXPECT_EQ(String(), TAgentVarnu::getServerName()) << "a failing tool tells nothing";
  EXPECT_EQ(2u, callsOf("svr").size());
}

// Of several "Target:" lines the last one wins, with its trailing blanks cut. The tool is asked
// with "lstg -l".
TEST_F(TAgentVarnuTest, TargetNameTakesTheLastTargetLine) {
  reply("lstg", "Target:                FIRST\r\nTarget:                SECOND  \r\n");
  EXPECT_EQ(String("SECOND"), TAgentVarnu::getTargetName());
  EXPECT_EQ((std::vector<Argv>{{"lstg", "-l"}}), callsOf("lstg"));
}

// The simulator's own lstg answer names ZEBHOST. The second call reuses that name and makes no
// second lstg call.
TEST_F(TAgentVarnuTest, TargetNameFromTheSimulatedAgent) {
  EXPECT_EQ(String("ZEBHOST"), TAgentVarnu::getTargetName());
  TAgentVarnu::getTargetName();
  EXPECT_EQ(1u, callsOf("lstg").size());
}

// config sets the credentials the simulator demands, and the setters set the ones the agent sends.
// The topology name is "vdom_" followed by the target in lower case, so VSRV01 gives vdom_vsrv01.
// A null target leaves it out of the lstg call, and the agent's target ZEBHOST is used instead.
// Credentials come last in both calls.
TEST_F(TAgentVarnuTest, TopologyNameOfATargetCarriesTheCredentials) {
  config("user", "admin");
  config("password", "pw");
  TAgentVarnu::setUser(String("admin"));
  TAgentVarnu::setPassword(String("pw"));
  EXPECT_EQ(String("vdom_vsrv01"), TAgentVarnu::getTopologyName(u"VSRV01"));
  EXPECT_EQ((Argv{"lstg", "-l", "VSRV01", "-u", "admin", "-p", "pw"}), lastCall());
  EXPECT_EQ(String("vdom_zebhost"), TAgentVarnu::getTopologyName(nullptr));
  EXPECT_EQ((Argv{"lstg", "-l", "-u", "admin", "-p", "pw"}), lastCall());
}

// A user with a blank, and a password with blanks, quotes, an ampersand and a trailing backslash,
// must each reach the tool as one unchanged argument.
TEST_F(TAgentVarnuTest, CredentialsReachTheToolWhole) {
  const std::string password = "two words \"quoted\" & C:\\dir\\";
  config("user", "ad min");
  config("password", password);
  TAgentVarnu::setUser(String("ad min"));
  TAgentVarnu::setPassword(String(password.c_str()));
  EXPECT_EQ(String("vdom_vsrv01"), TAgentVarnu::getTopologyName(u"VSRV01"));
  EXPECT_EQ((Argv{"lstg", "-l", "VSRV01", "-u", "ad min", "-p", password}), lastCall());
}

TEST_F(TAgentVarnuTest, TopologyNameKeepsThePreviousValueWhenTheToolFails) {
  EXPECT_EQ(String("vdom_vsrv01"), TAgentVarnu::getTopologyName(u"VSRV01"));
  // The simulator refuses the unknown target, and the name from the previous call is returned
  // again.
  EXPECT_EQ(String("vdom_vsrv01"), TAgentVarnu::getTopologyName(u"UNKNOWN")) << "the simulator refuses it";
  reply("lstg", "Target:                T\r\nStatus:                active\r\n");
  EXPECT_EQ(String("_"), TAgentVarnu::getTopologyName(u"T"));
}

// An asynchronous request appends "-m" with the target name, a colon and the termination
// procedure. Its result carries the server name from svr and the simulator's sequence number,
// which is 1 for the first request and 2 for the second.
TEST_F(TAgentVarnuTest, AsynchronousRequestGetsServerAndSequenceNumber) {
  TCommandResult result = TAgentVarnu::execAsynchRequest(execProg());
  EXPECT_EQ((Argv{"exec", "prog", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}), lastCall());
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(1, result.submitted);
  EXPECT_EQ(0, result.returnCode);
  EXPECT_EQ(String("VSRV01"), result.serverName);
  EXPECT_EQ(1, result.sequenceNumber);
  EXPECT_EQ(2, TAgentVarnu::execAsynchRequest(execProg()).sequenceNumber);
  EXPECT_TRUE(traced("[I]", "TAgentVarnu::execAsynchRequest",
                     "execution successful, server is VSRV01, sequence number is 2"));
}

// Without a Target line the -m value starts with the bare colon. The sequence number is read from
// the digits that lead "42abc". A missing server line leaves the server name empty, and the
// request still succeeds.
TEST_F(TAgentVarnuTest, AsynchronousRequestWithoutTargetNameOrServerLines) {
  reply("lstg", "Status:                active\r\n");
  reply("exec", "  Sequence number:    42abc\r\nnothing else\r\n");
  TAgentVarnu::setTermProc(String("MY.PROC"));
  TCommandResult result = TAgentVarnu::execAsynchRequest(execProg());
  EXPECT_EQ((Argv{"exec", "prog", "-m", ":MY.PROC"}), lastCall());
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(String(), result.serverName);
  EXPECT_EQ(42, result.sequenceNumber);
}

// A refusal (exit code 3 for the wrong password) and a tool that cannot start (return code -1)
// both give statusError. submitted is still 1 in both cases, and the sequence number stays 0.
TEST_F(TAgentVarnuTest, AsynchronousRequestRefusedByTheAgent) {
  config("password", "right");
  TAgentVarnu::setPassword(String("wrong"));
  TCommandResult result = TAgentVarnu::execAsynchRequest(execProg());
  EXPECT_EQ(statusError, result.status);
  EXPECT_EQ(1, result.submitted);
  EXPECT_EQ(3, result.returnCode);
  EXPECT_EQ(0, result.sequenceNumber);
  EXPECT_TRUE(traced("[F]", "TAgentVarnu::execAsynchRequest", "agent execution failed with return code 3"));

  useTool(missingTool());
  result = TAgentVarnu::execAsynchRequest(execProg());
  EXPECT_EQ(statusError, result.status);
  EXPECT_EQ(-1, result.returnCode);
  EXPECT_EQ(1, result.submitted);
}

using ToolCallRun = std::function<void(TAgentVarnuTest&, const std::string&)>;

// Wraps execute<C> with the name "cmd" and the asynchronous flag 1, so rows of different command
// classes can share one table.
template <class C>
ToolCallRun toolCallRun() {
  return [](TAgentVarnuTest& t, const std::string& parameters) { t.execute<C>(parameters, "cmd", 1); };
}

// What the tool receives, element for element: the tool named by a path with
// a blank (as it is or in double quotes), credentials with blanks and
// quotes, and the rows of request text that reaches the tool as a command
// line's split makes it.
TEST_F(TAgentVarnuTest, ToolCallsAsArgumentVectors) {
  // A copy of the simulated tool in a directory whose name holds a blank, to check that the tool
  // path is never split.
  const std::string tools = dir_.file("Agent Tools");
  std::filesystem::create_directories(tools);
  const std::string tool = tools + "/" + std::filesystem::path(kesp()).filename().string();
  std::filesystem::copy_file(kesp(), tool);
  // The -m value every asynchronous row expects: the target ZEBHOST, then the default termination
  // procedure.
  const std::string termination = "ZEBHOST:ZEB.TERM.PROC.1";
  const std::string password = "two words \"q\" C:\\dir\\";
  const struct {
    const char* what;
    std::string tool;
    const char* user;
    std::string password;
    ToolCallRun run;
    const char* parameters;
    // The tool's arguments after the tool itself, one element per expected argument.
    Argv expected;
  } cases[] = {
      {"a tool path with a blank, unquoted", tool, "", "", toolCallRun<TCommandVarnuDel>(), "OBJ", {"del", "OBJ"}},
      {"a tool path in double quotes",
       "\"" + tool + "\"",
       "",
       "",
       toolCallRun<TCommandVarnuBld>(),
       "PKG",
       {"bld", "PKG"}},
      {"user and password with blanks and quotes, each one element",
       tool,
       "ad min",
       password,
       toolCallRun<TCommandVarnuDelCm>(),
       "OBJ T1",
       {"delcm", "OBJ", "-w", "T1", "-u", "ad min", "-p", password}},
      {"a password of two words",
       kesp(),
       "admin",
       "pass word",
       toolCallRun<TCommandVarnuCat>(),
       "PKG5",
       {"cat", "PKG5", "-u", "admin", "-p", "pass word"}},
      {"a request's argument with a blank",
       kesp(),
       "",
       "",
       toolCallRun<TCommandVarnuRetr>(),
       "'O B' SRC T1",
       {"rtrv", "O B", "SRC", "-w", "T1", "-m", termination}},
      {"install targets given as arguments",
       kesp(),
       "",
       "",
       toolCallRun<TCommandVarnuInst>(),
       "PKG force T1 'T 2'",
       {"inst", "PKG", "-i", "-f", "-w", "T1", "-w", "T 2", "-m", termination}},
      {"exec's -a: two plain arguments are one element",
       kesp(),
       "",
       "",
       toolCallRun<TCommandVarnuExec>(),
       "prog T1 a b",
       {"exec", "prog", "-w", "T1", "-a", "a b", "-m", termination}},
      {"exec's -a: an argument's own quotes close the outer ones",
       kesp(),
       "",
       "",
       toolCallRun<TCommandVarnuExec>(),
       "prog T1 'a b'",
       {"exec", "prog", "-w", "T1", "-a", "a", "b", "-m", termination}},
      {"sendf forced without further arguments",
       kesp(),
       "",
       "",
       toolCallRun<TCommandVarnuSendF>(),
       "F1 force T2",
       {"sendf", "F1", "T2", "-o", "-m", termination}},
  };
  // Each row gives its credentials both to the simulator and to the agent, so the simulator
  // accepts the call. useTool switches the tool path the agent runs.
  for (const auto& c : cases) {
    config("user", c.user);
    config("password", c.password);
    useTool(c.tool);
    TAgentVarnu::setUser(String(c.user));
    TAgentVarnu::setPassword(String(c.password.c_str()));
    // The count taken before the run makes a row fail when its command never called the tool, even
    // though lastCall would still show the previous row's call.
    const size_t before = calls().size();
    c.run(*this, c.parameters);
    EXPECT_EQ(c.expected, lastCall()) << c.what;
    EXPECT_GT(calls().size(), before) << c.what;
  }
}

// The catalogue command's line keeps its two blanks before the credentials,
// and the password stays out of the trace and the message log.
TEST_F(TAgentVarnuTest, ShownToolCallHidesThePasswordWords) {
  // The tool gets "pass word" as one argument. The shown line quotes "PKG 5", keeps two blanks
  // before the credentials and masks the password. Neither word of the password, checked here
  // through "word", may appear in the trace or the log.
  config("password", "pass word");
  TAgentVarnu::setPassword(String("pass word"));
  execute<TCommandVarnuCat>("'PKG 5'");
  EXPECT_EQ((Argv{"cat", "PKG 5", "-p", "pass word"}), lastCall());
  EXPECT_TRUE(traced("[I]", "TCommandVarnuCat::doExecute",
                     "executing agent with command line: cat \"PKG 5\"  -p ********"));
  // The closing quote after the asterisks shows that the shown line is quoted in the trace as a
  // whole.
  EXPECT_NE(std::string::npos, traceText().find(" cat \"PKG 5\"  -p ********'"));
  for (const std::string& text : {traceText(), logText()}) EXPECT_EQ(std::string::npos, text.find("word"));
}

}  // namespace
