// SPDX-License-Identifier: Apache-2.0
// Request files that fail: the failing request "fail", every later one
// "skip", the file renamed "failed", and the GUI told once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

// The states after the submission, with the waiting request failed and the
// rest skipped (a line zeb has rewritten carries a number, 0 when it had
// none).
std::vector<LineState> failedAtWait(const std::vector<LineState>& afterSubmission) {
  std::vector<LineState> states = afterSubmission;
  bool failed = false;
  for (LineState& s : states) {
    if (failed) {
      s = {"skip", "0"};
    } else if (std::string(s.state) == "wait") {
      s.state = "fail";
      failed = true;
    }
  }
  return states;
}

class FailedCompletionTest : public ::testing::TestWithParam<Flow (*)()> {};

// The agent reports a completion code other than 513 for the first
// asynchronous request, whose failure action is "Q".
TEST_P(FailedCompletionTest, QuitsTheFile) {
  const Flow flow = GetParam()();
  const Family& f = *flow.family;
  Deployment d;
  prepareRollout(d);
  const std::string dataFile = d.dataFile(f, flow.guiName);
  d.write(dataFile, "[env]\r\nROLLOUT_WINDOW=night\r\n");

  ASSERT_EQ(d.submit(f, flow.guiName, flow.guiText).status, 0);
  ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{flow.names[0]});
  simtest::Run completed = d.simctl(f, {"complete", "--code", "514"});
  ASSERT_EQ(completed.status, 0) << completed.out << completed.err;

  std::string failedName = flow.names[0].substr(0, flow.names[0].rfind('#')) + "#failed";
  ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{failedName});
  EXPECT_EQ(d.read(f, failedName), withStates(flow.expanded, failedAtWait(flow.states[0])));
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
  EXPECT_FALSE(exists(dataFile)) << "a finished request file leaves no data file behind";
  auto completions = simtest::records(d.state(f) + "/completions.log");
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].at(2), "exit 0");
  EXPECT_NE(d.messageLog().find("ZEB0012 [I] Request file execution failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EachAgent, FailedCompletionTest, ::testing::Values(&varnuRollout, &kesp2Rollout),
                         [](const ::testing::TestParamInfo<Flow (*)()>& tested) {
                           return std::string(tested.param().family->name);
                         });

// A local program that cannot be started fails its request at once, in the
// GUI's own run; what follows is skipped, the clean-up included.
TEST(LocalCommand, ThatCannotStartFailsTheFile) {
  Deployment d;
  const std::string hold = holdProgram();
  const std::string missing = hostPath(d.scratch("no-such-program"));
  d.writeRules(
      "[local]\r\n"
      "V Q N null       lrun " +
      hold +
      "\r\n"
      "V Q N null       lrun " +
      missing +
      "\r\n"
      "V Q N null       lrun " +
      hold +
      "\r\n"
      "V N N null       ldel %0\r\n");
  const std::string keep = d.scratch("staging.txt");
  d.write(keep, "still needed\n");

  simtest::Run run = d.submit(varnu, "Vlocal", "local " + hostPath(keep) + "\r\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vlocal#none#0#failed"});
  std::string expanded = "; local " + hostPath(keep) + "\r\n" + "V Q N null       lrun " + hold + "\r\n" +
                         "V Q N null       lrun " + missing + "\r\n" + "V Q N null       lrun " + hold + "\r\n" +
                         "V N N null       ldel " + hostPath(keep) + "\r\n";
  EXPECT_EQ(d.read(varnu, "Vlocal#none#0#failed"),
            withStates(expanded, {{"done", "0"}, {"fail", "0"}, {"skip", "0"}, {"skip", "0"}}));
  EXPECT_TRUE(exists(keep)) << "the skipped clean-up did not run";
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
  EXPECT_NE(d.messageLog().find("ZEB0023 [F] There was an error executing the request command"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
