// SPDX-License-Identifier: Apache-2.0
// A run killed while its command runs leaves the file as its journal: the
// running request "wait", every other line as it was.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/deployment.h"

namespace e2e {
namespace {

TEST(KilledRun, LeavesTheRunningRequestWaiting) {
  Deployment d;
  const std::string hold = holdProgram();
  d.writeRules(
      "[hold]\r\n"
      "V Q N null       lrun " +
      hold +
      "\r\n"
      "V Q N null       lrun " +
      hold +
      " %0\r\n"
      "V Q 2 null       lrun " +
      hold +
      "\r\n"
      "V N N null       ldel %0\r\n");
  const std::string pidFile = d.scratch("held.pid");
  d.write(d.requests(varnu) + "/Vhold", "; held up on purpose\r\nhold " + hostPath(pidFile) + "\r\n");

  Args argv = zebCommand();
  argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vhold")});
  // On Windows the process killed is the Wine process that is zeb.exe.
  pid_t zeb = simtest::start(argv, d.scratch("zeb.out"), d.environment());
  ASSERT_GT(zeb, 0);
  bool held = simtest::eventually([&] { return exists(pidFile); }, 60);
  ::kill(zeb, SIGKILL);
  EXPECT_EQ(simtest::finish(zeb), 128 + SIGKILL);
  // The program zeb was running outlives it; it is ended here (a Windows one
  // ends when its file goes).
  long heldPid = held && !onWindows() ? std::stol(TempDir::read(pidFile)) : 0;
  if (heldPid > 1) ::kill(static_cast<pid_t>(heldPid), SIGKILL);
  std::filesystem::remove(pidFile);
  ASSERT_TRUE(held) << "the second request's program never started";

  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vhold#none#0#parsing"});
  std::string expanded =
      "; held up on purpose\r\n"
      "; hold " +
      hostPath(pidFile) + "\r\n" + "V Q N null       lrun " + hold + "\r\n" + "V Q N null       lrun " + hold +
      " " + hostPath(pidFile) + "\r\n" + "V Q 2 null       lrun " + hold + "\r\n" + "V N N null       ldel " +
      hostPath(pidFile) + "\r\n";
  EXPECT_EQ(d.read(varnu, "Vhold#none#0#parsing"),
            withStates(expanded, {{"done", "0"}, {"wait", "0"}, {"null", ""}, {"null", ""}}));
  EXPECT_TRUE(d.datagrams().empty());
}

}  // namespace
}  // namespace e2e
