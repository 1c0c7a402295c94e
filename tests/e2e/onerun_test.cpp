// SPDX-License-Identifier: Apache-2.0
// One run at a time per request file, and agents that call back early,
// twice, or beside an old finished file of the same number.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

using simtest::eventually;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A Kesp2 file that waits for install number 7 of server KSRV01, followed
// by three local requests that take a while each.
std::string waitingFile() {
  const std::string slow = "K N N null 0     lrun " + holdProgram() + " --sleep-ms 300\r\n";
  return "K N N wait 7     inst pkg force\r\n" + slow + slow + slow;
}

const Args terminationCall{kesp2.server, "$kesp2$", "7", "inst", "0", "513", "0"};

// Short waits, so that a run that finds nothing ends soon.
const char* const shortWaits = "CallbackWaitSeconds=1\r\nLockWaitSeconds=1\r\n";

TEST(OneRunPerFile, TwoTerminationRunsAtOnceCompleteTheFileOnce) {
  Deployment d;
  d.writeSettings("CallbackWaitSeconds=1\r\n");
  d.write(d.requests(kesp2) + "/Kjob#KSRV01#7#install", waitingFile());

  Args argv = zebCommand();
  argv.insert(argv.end(), terminationCall.begin(), terminationCall.end());
  pid_t first = simtest::start(argv, d.scratch("first.out"), d.environment());
  pid_t second = simtest::start(argv, d.scratch("second.out"), d.environment());
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  std::vector<int> statuses{simtest::finish(first), simtest::finish(second)};
  std::sort(statuses.begin(), statuses.end());
  // One run completes the file; the other finds nothing waiting any more.
  EXPECT_EQ(statuses, (std::vector<int>{0, 255}));

  ASSERT_EQ(d.requestFiles(kesp2), std::vector<std::string>{"Kjob#KSRV01#7#ready"});
  EXPECT_EQ(d.read(kesp2, "Kjob#KSRV01#7#ready"),
            withStates(waitingFile(), {{"done", "7"}, {"done", "0"}, {"done", "0"}, {"done", "0"}}));
  std::string log = d.messageLog();
  EXPECT_EQ(count(log, "ZEB0011"), 1u) << log;
  EXPECT_EQ(count(log, "ZEB0012"), 0u) << log;
  EXPECT_EQ(count(log, "ZEB0014"), 1u) << log;
  EXPECT_EQ(count(log, "ZEB0007"), 1u) << log;
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
}

// The agent calls back while the submitting run still waits for its tool,
// before the file carries the request's number; the callback waits for it.
TEST(OneRunPerFile, EagerCallbackCompletesTheRequest) {
  const Flow flow = kesp2Rollout();
  const Family& f = *flow.family;
  Deployment d;
  prepareRollout(d);
  d.writeSettings("CallbackWaitSeconds=20\r\n");
  ASSERT_EQ(d.simctl(f, {"mode", "eager"}).status, 0);

  simtest::Run submitted = d.submit(f, flow.guiName, flow.guiText);
  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;

  const std::string log = d.state(f) + "/completions.log";
  ASSERT_TRUE(eventually([&] { return simtest::records(log).size() == 2; }, 60)) << d.messageLog();
  for (const auto& c : simtest::records(log)) EXPECT_EQ(c.at(2), "exit 0") << d.messageLog();
  ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{flow.names.back()}) << d.messageLog();
  EXPECT_EQ(d.read(f, flow.names.back()), withStates(flow.expanded, flow.states.back()));
  EXPECT_EQ(d.datagrams(5000), std::vector<std::string>{notification()});
}

// An agent that calls back a second time for a request that has completed:
// that call finds nothing waiting, and nothing changes.
TEST(OneRunPerFile, DuplicateCallbackChangesNothing) {
  const Flow flow = varnuRollout();
  const Family& f = *flow.family;
  Deployment d;
  prepareRollout(d);
  d.writeSettings("CallbackWaitSeconds=1\r\n");
  ASSERT_EQ(d.submit(f, flow.guiName, flow.guiText).status, 0);
  ASSERT_EQ(d.simctl(f, {"complete"}).status, 0);
  ASSERT_EQ(d.simctl(f, {"set", "duplicate", "yes"}).status, 0);
  simtest::Run last = d.simctl(f, {"complete"});
  ASSERT_EQ(last.status, 0) << last.err;

  ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{flow.names.back()});
  EXPECT_EQ(d.read(f, flow.names.back()), withStates(flow.expanded, flow.states.back()));
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
  std::vector<std::vector<std::string>> completions = simtest::records(d.state(f) + "/completions.log");
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[1].at(2), "exit 0");
  EXPECT_EQ(completions[2].at(2), failedRunOutcome()) << "the duplicate ends with ZEB0007";
  EXPECT_EQ(count(d.messageLog(), "ZEB0007"), 1u);
}

TEST(OneRunPerFile, StaleFailedFileDoesNotBlockTheWaitingOne) {
  Deployment d;
  const std::string stale = "K N N fail 7     inst old force\r\n";
  d.write(d.requests(kesp2) + "/Kold#KSRV01#7#failed", stale);
  d.write(d.requests(kesp2) + "/Kjob#KSRV01#7#install", waitingFile());

  simtest::Run run = d.zeb(terminationCall);
  EXPECT_EQ(run.status, 0) << d.messageLog();
  EXPECT_EQ(d.requestFiles(kesp2), (std::vector<std::string>{"Kjob#KSRV01#7#ready", "Kold#KSRV01#7#failed"}));
  EXPECT_EQ(d.read(kesp2, "Kold#KSRV01#7#failed"), stale);
}

// Another run holds the file's lock for longer than LockWaitSeconds: the
// run gives up without touching the file.
struct LockedCase {
  const char* name;
  const char* fileName;  // the file the other run holds
  bool submission;       // a GUI submission, else a termination call
};

class LockedFileTest : public ::testing::TestWithParam<LockedCase> {};

TEST_P(LockedFileTest, GivesZeb0036AndLeavesTheFile) {
  const LockedCase& c = GetParam();
  Deployment d;
  d.writeSettings(shortWaits);
  d.writeRules("[job]\r\nK N N null       lrun " + holdProgram() + "\r\n");
  const std::string held = d.requests(kesp2) + "/" + c.fileName;
  d.write(held, waitingFile());
  const std::string pidFile = d.scratch("holder.pid");
  Args holdArgs = command(holdBinary());
  holdArgs.insert(holdArgs.end(), {"--lock", hostPath(held), hostPath(pidFile)});
  pid_t holder = simtest::start(holdArgs, d.scratch("holder.out"), d.environment());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(eventually([&] { return exists(pidFile); }, 30)) << "the other run never got its lock";

  simtest::Run run =
      c.submission ? d.submit(kesp2, "Kjob", "job\r\n", {"/U", "deployer", "/P", "pw"}) : d.zeb(terminationCall);
  ::kill(holder, SIGKILL);
  simtest::finish(holder);

  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(TempDir::read(held), waitingFile()) << "the file's bytes are unchanged";
  std::string diagnostics = d.diagnostics();
  EXPECT_NE(diagnostics.find("ZEB0036 [F] The request file is in use by another run"), std::string::npos)
      << diagnostics;
  EXPECT_NE(diagnostics.find("[F] ::main()  request file is locked by another run"), std::string::npos);
  if (c.submission) {
    EXPECT_TRUE(exists(d.requests(kesp2) + "/Kjob")) << "the GUI's file stays";
    EXPECT_FALSE(exists(d.dataFile(kesp2, "Kjob"))) << "the request's data file is not touched either";
  }
  EXPECT_TRUE(d.datagrams().empty());
}

INSTANTIATE_TEST_SUITE_P(EachMode, LockedFileTest,
                         ::testing::Values(LockedCase{"Termination", "Kjob#KSRV01#7#install", false},
                                           LockedCase{"Submission", "Kjob#none#0#parsing", true}),
                         [](const ::testing::TestParamInfo<LockedCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace e2e
