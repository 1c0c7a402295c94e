// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/varnu/varnusim.h"
#include "driver/zebrunstate.h"
#include "driver/zebsettings.h"
#include "driver/zebtermination.h"
#include "requests/trequestfilename.h"

namespace {

// The termination call of a Varnu request finds its waiting file below the
// server's topology name, which the agent's tool tells.
class VarnuTerminationTest : public VarnuSimTest {
 public:
  void SetUp() override {
    VarnuSimTest::SetUp();
    RunState::kovDirectory = String((dir_.path() + "/kov/").c_str());
    dir_.write("kov/topology/vdom_vsrv01/requests/job1#VSRV01#3#install", "");
    RunState::callbackWaitSeconds = 0;
  }

  void TearDown() override {
    RunState::callbackWaitSeconds = defaultCallbackWaitSeconds;
    VarnuSimTest::TearDown();
  }

  int find(const std::vector<std::u16string>& words, TRequestFileName& name) {
    StringArray arguments(static_cast<int>(words.size()) + 1);
    arguments[0] = String(u"zeb");
    for (size_t i = 0; i < words.size(); ++i) arguments[static_cast<int>(i) + 1] = String(words[i].c_str());
    Trace trace("::main");
    return findWaitingRequestFile(trace, arguments, name);
  }
};

TEST_F(VarnuTerminationTest, TopologyNameOfTheServerLeadsToTheWaitingFile) {
  // Any originator but "$kesp2$", in that letter case, is the Varnu agent.
  for (const char16_t* originator : {u"ZEBHOST", u"$KESP2$"}) {
    TRequestFileName name(String(u"_"));
    EXPECT_EQ(0, find({u"VSRV01", originator, u"3", u"inst", u"0", u"513", u"0"}, name));
    EXPECT_EQ(String("job1#VSRV01#3#install"), name.getFileName());
    EXPECT_EQ(String((dir_.path() + "/kov/topology/vdom_vsrv01/requests").c_str()), RunState::requestDirectory);
    EXPECT_EQ((Argv{"lstg", "-l", "VSRV01"}), lastCall());
  }
}

// A server argument that would bring options or more arguments onto the
// tool's command line never reaches the tool.
TEST_F(VarnuTerminationTest, ServerThatIsNoSingleWordRunsNoTool) {
  for (const char16_t* server : {u"VSRV01 -u evil", u"VSRV01\t-u", u"VSRV01\"x", u"VSRV01\x01", u"VSRV01\x1f",
                                 u"VSRV01\x7f", u"VSRV01\x9b", u"VSRV01\r\n", u"../VSRV01"}) {
    SCOPED_TRACE(String(server).toMultiByte());
    TRequestFileName name(String(u"_"));
    std::string logBefore = logText();
    EXPECT_EQ(-1, find({server, u"o", u"7", u"x", u"0", u"513", u"0"}, name));
    EXPECT_TRUE(calls().empty());
    EXPECT_NE(std::string::npos, logText().find("ZEB0007 [F] Cannot find request file", logBefore.size()));
    EXPECT_TRUE(traced("[E]", "::main", "server name is not a plain name, not searching"));
  }
}

TEST_F(VarnuTerminationTest, NoTopologyNameFindsNothing) {
  useTool(missingTool());
  TRequestFileName name(String(u"_"));
  EXPECT_EQ(-1, find({u"VSRV01", u"ZEBHOST", u"3", u"inst", u"0", u"513", u"0"}, name));
  EXPECT_NE(std::string::npos, logText().find("ZEB0007 [F] Cannot find request file"));
}

}  // namespace
