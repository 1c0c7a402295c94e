// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tagentvarnu.h"

#include <gtest/gtest.h>

#include "agents/varnu/varnusim.h"

namespace {

struct CredentialCase {
  const char* user;
  const char* password;
  const char* expected;
};

TEST(TAgentVarnuCredentials, AppendsWhatIsSet) {
  const CredentialCase cases[] = {
      {"", "", "ls x"},
      {"admin", "", "ls x -u admin"},
      {"", "secret", "ls x -p secret"},
      {"admin", "secret", "ls x -u admin -p secret"},
  };
  for (const CredentialCase& c : cases) {
    TAgentVarnu::setUser(String(c.user));
    TAgentVarnu::setPassword(String(c.password));
    String text("ls x");
    TAgentVarnu::addCredentials(text);
    EXPECT_EQ(String(c.expected), text) << "user '" << c.user << "' password '" << c.password << "'";
  }
  TAgentVarnu::setUser(String());
  TAgentVarnu::setPassword(String());
}

TEST(TAgentVarnuMask, HidesEverythingAfterThePasswordOption) {
  EXPECT_EQ(String("inst a -u admin -p ********"),
            TAgentVarnu::maskPassword(String("inst a -u admin -p two words")));
  EXPECT_EQ(String("cat a -u admin"), TAgentVarnu::maskPassword(String("cat a -u admin")));
}

using TAgentVarnuTest = VarnuSimTest;

TEST_F(TAgentVarnuTest, ServerNameIsLearnedOnce) {
  EXPECT_EQ(String("VSRV01"), TAgentVarnu::getServerName());
  EXPECT_EQ(String("VSRV01"), TAgentVarnu::getServerName());
  EXPECT_EQ((std::vector<Argv>{{"svr"}}), callsOf("svr"));
  EXPECT_TRUE(traced("[I]", "TAgentVarnu::getServerName", "Server name: VSRV01"));
}

TEST_F(TAgentVarnuTest, ServerNameIsAskedAgainAfterAFailure) {
  useTool(missingTool());
  EXPECT_EQ(String(), TAgentVarnu::getServerName());
  useTool(kesp());
  reply("svr", "Server status:        active\r\nConnected to server LATE.\r\n");
  EXPECT_EQ(String(), TAgentVarnu::getServerName()) << "only the first line counts";
  reply("svr", "Connected to server X.\r\n", 1);
  EXPECT_EQ(String(), TAgentVarnu::getServerName()) << "a failing tool tells nothing";
  EXPECT_EQ(2u, callsOf("svr").size());
}

TEST_F(TAgentVarnuTest, TargetNameTakesTheLastTargetLine) {
  reply("lstg", "Target:                FIRST\r\nTarget:                SECOND  \r\n");
  EXPECT_EQ(String("SECOND"), TAgentVarnu::getTargetName());
  EXPECT_EQ((std::vector<Argv>{{"lstg", "-l"}}), callsOf("lstg"));
}

TEST_F(TAgentVarnuTest, TargetNameFromTheSimulatedAgent) {
  EXPECT_EQ(String("ZEBHOST"), TAgentVarnu::getTargetName());
  TAgentVarnu::getTargetName();
  EXPECT_EQ(1u, callsOf("lstg").size());
}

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
  EXPECT_EQ(String("vdom_vsrv01"), TAgentVarnu::getTopologyName(u"UNKNOWN")) << "the simulator refuses it";
  reply("lstg", "Target:                T\r\nStatus:                active\r\n");
  EXPECT_EQ(String("_"), TAgentVarnu::getTopologyName(u"T"));
}

TEST_F(TAgentVarnuTest, AsynchronousRequestGetsServerAndSequenceNumber) {
  TCommandResult result = TAgentVarnu::execAsynchRequest(u"exec prog");
  EXPECT_EQ((Argv{"exec", "prog", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}), lastCall());
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(1, result.submitted);
  EXPECT_EQ(0, result.returnCode);
  EXPECT_EQ(String("VSRV01"), result.serverName);
  EXPECT_EQ(1, result.sequenceNumber);
  EXPECT_EQ(2, TAgentVarnu::execAsynchRequest(u"exec prog").sequenceNumber);
  EXPECT_TRUE(traced("[I]", "TAgentVarnu::execAsynchRequest",
                     "execution successful, server is VSRV01, sequence number is 2"));
}

TEST_F(TAgentVarnuTest, AsynchronousRequestWithoutTargetNameOrServerLines) {
  reply("lstg", "Status:                active\r\n");
  reply("exec", "  Sequence number:    42abc\r\nnothing else\r\n");
  TAgentVarnu::setTermProc(String("MY.PROC"));
  TCommandResult result = TAgentVarnu::execAsynchRequest(u"exec prog");
  EXPECT_EQ((Argv{"exec", "prog", "-m", ":MY.PROC"}), lastCall());
  EXPECT_EQ(statusSuccess, result.status);
  EXPECT_EQ(String(), result.serverName);
  EXPECT_EQ(42, result.sequenceNumber);
}

TEST_F(TAgentVarnuTest, AsynchronousRequestRefusedByTheAgent) {
  config("password", "right");
  TAgentVarnu::setPassword(String("wrong"));
  TCommandResult result = TAgentVarnu::execAsynchRequest(u"exec prog");
  EXPECT_EQ(statusError, result.status);
  EXPECT_EQ(1, result.submitted);
  EXPECT_EQ(3, result.returnCode);
  EXPECT_EQ(0, result.sequenceNumber);
  EXPECT_TRUE(traced("[F]", "TAgentVarnu::execAsynchRequest", "agent execution failed with return code 3"));

  useTool(missingTool());
  result = TAgentVarnu::execAsynchRequest(u"exec prog");
  EXPECT_EQ(statusError, result.status);
  EXPECT_EQ(-1, result.returnCode);
  EXPECT_EQ(1, result.submitted);
}

}  // namespace
