// SPDX-License-Identifier: Apache-2.0
// The life of a request file from the GUI's submission through two
// asynchronous agent requests to "ready".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

using simtest::eventually;

class RolloutTest : public ::testing::TestWithParam<Flow (*)()> {};

// The agent is stepped by hand, so that the request file can be looked at
// after every run: each run may change nothing but state words and sequence
// numbers, the GUI hears of the file once, when it is ready, and the request's
// data file lives exactly as long as the file is unfinished.
TEST_P(RolloutTest, PassesTwoAsynchronousRequestsToReady) {
  const Flow flow = GetParam()();
  const Family& f = *flow.family;
  Deployment d;
  prepareRollout(d);
  const std::string dataFile = d.dataFile(f, flow.guiName);
  d.write(dataFile, "[env]\r\nROLLOUT_WINDOW=night\r\n");

  simtest::Run submitted = d.submit(f, flow.guiName, flow.guiText);
  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;
  EXPECT_FALSE(exists(d.requests(f) + "/" + flow.guiName)) << "the GUI's file is replaced by the request file";

  for (size_t run = 0; run < flow.names.size(); ++run) {
    SCOPED_TRACE("after run " + std::to_string(run + 1));
    if (run > 0) {
      // The agent completes the waiting request and calls zeb back.
      simtest::Run completed = d.simctl(f, {"complete"});
      ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
    }
    ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{flow.names[run]}) << d.diagnostics();
    EXPECT_EQ(d.read(f, flow.names[run]), withStates(flow.expanded, flow.states[run]));

    bool finished = run + 1 == flow.names.size();
    std::vector<std::string> datagrams = d.datagrams();
    if (finished) {
      EXPECT_EQ(datagrams, std::vector<std::string>{notification()});
      EXPECT_FALSE(exists(dataFile)) << "a finished request file leaves no data file behind";
    } else {
      EXPECT_TRUE(datagrams.empty()) << "the GUI is told only when the file has finished";
      EXPECT_TRUE(exists(dataFile)) << "the data file lives while the file waits";
    }
  }

  // Both termination runs ended well, as the agent saw them.
  std::vector<std::vector<std::string>> completions = simtest::records(d.state(f) + "/completions.log");
  ASSERT_EQ(completions.size(), 2u);
  for (const auto& c : completions) {
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[1], "513");
    EXPECT_EQ(c[2], "exit 0");
  }
}

INSTANTIATE_TEST_SUITE_P(EachAgent, RolloutTest, ::testing::Values(&varnuRollout, &kesp2Rollout),
                         [](const ::testing::TestParamInfo<Flow (*)()>& tested) {
                           return std::string(tested.param().family->name);
                         });

// Left to themselves, the agents complete their requests and call zeb back
// on their own; both files, submitted one after the other, end "ready" and
// the GUI hears of each once.
TEST(AutomaticAgents, FinishBothFilesByThemselves) {
  Deployment d;
  prepareRollout(d);
  std::vector<Flow> flows{varnuRollout(), kesp2Rollout()};
  for (const Flow& flow : flows) {
    ASSERT_EQ(d.simctl(*flow.family, {"mode", "auto"}).status, 0);
    simtest::Run submitted = d.submit(*flow.family, flow.guiName, flow.guiText);
    ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;
  }

  for (const Flow& flow : flows) {
    SCOPED_TRACE(flow.family->name);
    const std::string& ready = flow.names.back();
    auto finished = [&] {
      for (const std::string& name : d.requestFiles(*flow.family)) {
        if (name.size() > 6 &&
            (name.substr(name.size() - 6) == "#ready" || name.find("#failed") != std::string::npos))
          return true;
      }
      return false;
    };
    ASSERT_TRUE(eventually(finished, 120)) << ::testing::PrintToString(d.requestFiles(*flow.family));
    ASSERT_EQ(d.requestFiles(*flow.family), std::vector<std::string>{ready}) << d.messageLog();
    EXPECT_EQ(d.read(*flow.family, ready), withStates(flow.expanded, flow.states.back()));
    // Both termination runs have ended, and ended well.
    std::string log = d.state(*flow.family) + "/completions.log";
    ASSERT_TRUE(eventually([&] { return simtest::records(log).size() == 2; }, 60));
    for (const auto& c : simtest::records(log)) EXPECT_EQ(c.at(2), "exit 0");
  }

  std::vector<std::string> datagrams;
  eventually(
      [&] {
        for (const std::string& g : d.datagrams(100)) datagrams.push_back(g);
        return datagrams.size() >= 2;
      },
      30);
  EXPECT_EQ(datagrams, (std::vector<std::string>{notification(), notification()}));
}

}  // namespace
}  // namespace e2e
