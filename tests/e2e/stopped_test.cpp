// SPDX-License-Identifier: Apache-2.0
// Runs that end other than at their file's end: stopped by a signal, ended
// by a time limit, or started by a parent that ignores SIGCHLD, limits file
// sizes or has closed standard error. Each ends in a state the file, the
// message log and the exit status say, and leaves no program running.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/deployment.h"

namespace e2e {
namespace {

// The states (columns 6-9) of the request lines of a request file.
std::vector<std::string> states(const std::string& text) {
  std::vector<std::string> found;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text[start] != ';' && end - start > 20) found.push_back(text.substr(start + 6, 4));
    start = end + 1;
  }
  return found;
}

// Whether the process of the id written in the file still runs.
bool runs(const std::string& pidFile) {
  const std::string text = TempDir::read(pidFile);
  if (text.empty()) return false;
  return ::kill(static_cast<pid_t>(std::stol(text)), 0) == 0;
}

// The position of a message's first line in the log, or npos.
size_t at(const std::string& log, const std::string& id) { return log.find(id + " ["); }

struct StopCase {
  int signal;
  const char* name;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedRunTest : public ::testing::TestWithParam<StopCase> {};

// The program zeb runs has a child of its own; zeb is stopped while both
// run. The failure action "N" of the request would go on: a stop ends the
// file all the same.
TEST_P(StoppedRunTest, EndsTheProgramTreeAndFailsTheFile) {
  E2E_LINUX_ONLY("a POSIX signal to zeb; the console events have their unit test");
  Deployment d;
  const std::string hold = holdProgram();
  d.writeRules("[tree]\r\nV N N null       lrun " + hold + " --tree %0\r\nV N N null       lrun " + hold + "\r\n");
  const std::string pidFile = d.scratch("tree.pid");
  d.write(d.requests(varnu) + "/Vstop", "tree " + hostPath(pidFile) + "\r\n");

  Args argv = zebCommand();
  argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vstop")});
  const pid_t zeb = simtest::start(argv, d.scratch("zeb.out"), d.environment());
  ASSERT_GT(zeb, 0);
  const bool started = simtest::eventually([&] { return exists(pidFile) && exists(pidFile + ".child"); }, 60);
  ::kill(zeb, GetParam().signal);
  EXPECT_EQ(simtest::finish(zeb), 128 + GetParam().signal) << "zeb ends by the signal it was stopped by";
  ASSERT_TRUE(started) << d.diagnostics();

  EXPECT_TRUE(simtest::eventually([&] { return !runs(pidFile) && !runs(pidFile + ".child"); }, 10))
      << "a program zeb started outlived the run";
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vstop#none#0#failed"});
  EXPECT_EQ(states(d.read(varnu, "Vstop#none#0#failed")), (std::vector<std::string>{"fail", "skip"}));
  const std::string log = d.messageLog();
  const std::string line = std::string("ZEB0046 [F] The run was stopped by ") + GetParam().name;
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // Said before anything else the run writes about its end.
  EXPECT_LT(at(log, "ZEB0046"), at(log, "ZEB0035"));
  EXPECT_LT(at(log, "ZEB0046"), at(log, "ZEB0012"));
  EXPECT_EQ(d.datagrams(1000).size(), 1u) << "the GUI is told the file has ended";
}

INSTANTIATE_TEST_SUITE_P(EachSignal, StoppedRunTest,
                         ::testing::Values(StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "SIGINT"},
                                           StopCase{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<StopCase>& tested) {
                           return std::string(tested.param.name);
                         });

TEST(StoppedRun, AnAgentToolInMidCallIsEndedAndItsRequestFails) {
  E2E_LINUX_ONLY("a POSIX signal to zeb");
  Deployment d;
  d.writeSettings("", hostPath(holdBinary()));
  d.writeRules("[hang]\r\nV N N null       send pkg noforce WKS017\r\nV Q N null       lscm pkg WKS017\r\n");
  const std::string pidFile = d.scratch("tool.pid");
  d.write(d.requests(varnu) + "/Vhang", "hang\r\n");

  Args argv = zebCommand();
  argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vhang"), "/U", "op", "/P", "secret"});
  Args env = d.environment();
  env.push_back("HOLD_TOOL_PIDFILE=" + hostPath(pidFile));
  const pid_t zeb = simtest::start(argv, d.scratch("zeb.out"), env);
  ASSERT_GT(zeb, 0);
  const bool started = simtest::eventually([&] { return exists(pidFile); }, 60);
  ::kill(zeb, SIGTERM);
  EXPECT_EQ(simtest::finish(zeb), 128 + SIGTERM);
  ASSERT_TRUE(started) << d.diagnostics();

  EXPECT_TRUE(simtest::eventually([&] { return !runs(pidFile); }, 10)) << "the tool outlived the run";
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vhang#none#0#failed"});
  EXPECT_EQ(states(d.read(varnu, "Vhang#none#0#failed")), (std::vector<std::string>{"fail", "skip"}));
  EXPECT_NE(d.messageLog().find("ZEB0046 [F] The run was stopped by SIGTERM"), std::string::npos);
  EXPECT_FALSE(exists(d.dataFile(varnu, "Vhang"))) << "the password stays on the disk";
}

TEST(StoppedRun, DuringTheLockWaitChangesNothing) {
  E2E_LINUX_ONLY("a POSIX signal to zeb");
  Deployment d;
  d.writeSettings("LockWaitSeconds=60\r\n");
  d.writeRules("[run]\r\nV Q N null       lrun " + holdProgram() + "\r\n");
  const std::string expanded = d.requests(varnu) + "/Vwait#none#0#parsing";
  d.write(expanded, "");
  const std::string holderPid = d.scratch("holder.pid");
  Args holdArgs = command(holdBinary());
  holdArgs.insert(holdArgs.end(), {"--lock", hostPath(expanded), hostPath(holderPid)});
  const pid_t holder = simtest::start(holdArgs, d.scratch("holder.out"), d.environment());
  ASSERT_TRUE(simtest::eventually([&] { return exists(holderPid); }, 60));
  d.write(d.requests(varnu) + "/Vwait", "run\r\n");

  Args argv = zebCommand();
  argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vwait")});
  const pid_t zeb = simtest::start(argv, d.scratch("zeb.out"), d.environment());
  ASSERT_GT(zeb, 0);
  // The run is waiting once its search for a waiting file of the base and
  // its first look at the lock are behind it.
  EXPECT_TRUE(simtest::eventually([&] { return d.diagnostics().find("ZEB0020") != std::string::npos; }, 30));
  ::usleep(300 * 1000);
  ::kill(zeb, SIGTERM);
  EXPECT_EQ(simtest::finish(zeb), 128 + SIGTERM);
  std::filesystem::remove(holderPid);
  simtest::finish(holder);

  EXPECT_TRUE(exists(d.requests(varnu) + "/Vwait")) << "the GUI's file is kept";
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vwait#none#0#parsing"});
  EXPECT_EQ(TempDir::read(expanded), "");
  const std::string log = d.messageLog();
  EXPECT_NE(log.find("ZEB0046 [F] The run was stopped by SIGTERM"), std::string::npos) << log;
  EXPECT_EQ(at(log, "ZEB0036"), std::string::npos) << "the stop is the run's last word";
  EXPECT_TRUE(d.datagrams().empty());
}

struct LimitCase {
  const char* name;
  const char* setting;
  bool tool;  // the hanging program is the agent's tool, not an "lrun" program
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TimeLimitTest : public ::testing::TestWithParam<LimitCase> {};

// A program that never ends is ended with its tree at the limit; the request
// fails with its own failure action ("N": "done", and on to the next).
TEST_P(TimeLimitTest, EndsTheProgramAndTheFailureActionApplies) {
  Deployment d;
  const std::string hold = holdProgram();
  const std::string pidFile = d.scratch("hung.pid");
  Args env = d.environment();
  if (GetParam().tool) {
    d.writeSettings(std::string(GetParam().setting) + "=1\r\n", hostPath(holdBinary()));
    // The tool's environment reaches every program the run starts: one
    // request only.
    d.writeRules("[hung]\r\nV N N null       lscm pkg WKS017\r\n");
    env.push_back("HOLD_TOOL_PIDFILE=" + hostPath(pidFile));
  } else {
    d.writeSettings(std::string(GetParam().setting) + "=1\r\n");
    d.writeRules("[hung]\r\nV N N null       lrun " + hold + " --tree " + hostPath(pidFile) +
                 "\r\nV Q N null       lrun " + hold + "\r\n");
  }
  d.write(d.requests(varnu) + "/Vhung", "hung\r\n");
  Args argv = zebCommand();
  argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vhung")});
  const simtest::Run run = simtest::run(argv, env);
  EXPECT_EQ(run.status, 0) << d.diagnostics();

  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vhung#none#0#ready"}) << d.diagnostics();
  const std::vector<std::string> done =
      GetParam().tool ? std::vector<std::string>{"done"} : std::vector<std::string>{"done", "done"};
  EXPECT_EQ(states(d.read(varnu, "Vhung#none#0#ready")), done);
  const std::string log = d.messageLog();
  EXPECT_NE(log.find("did not end within 1 seconds and was ended"), std::string::npos) << log;
  EXPECT_NE(at(log, "ZEB0047"), std::string::npos);
  EXPECT_NE(at(log, "ZEB0030"), std::string::npos) << "the failure action is the request's own";
  if (!onWindows()) {
    EXPECT_TRUE(simtest::eventually([&] { return !runs(pidFile) && !runs(pidFile + ".child"); }, 10));
  }
  std::filesystem::remove(pidFile);
  std::filesystem::remove(pidFile + ".child");
}

INSTANTIATE_TEST_SUITE_P(EachLimit, TimeLimitTest,
                         ::testing::Values(LimitCase{"LocalProgram", "CommandTimeoutSeconds", false},
                                           LimitCase{"AgentTool", "ToolTimeoutSeconds", true}),
                         [](const ::testing::TestParamInfo<LimitCase>& tested) {
                           return std::string(tested.param.name);
                         });

// What a parent hands down: SIGCHLD ignored, a file-size limit, a standard
// error that nobody reads. None may end the run early or falsify a result.
TEST(InheritedState, SigchldIgnoredByTheParentKeepsProgramResults) {
  E2E_LINUX_ONLY("POSIX signal dispositions");
  Deployment d;
  d.writeRules("[run]\r\nV Q N null       lrun " + holdProgram() + "\r\n");
  d.write(d.requests(varnu) + "/Vchld", "run\r\n");
  Args argv{"/usr/bin/env", "--ignore-signal=CHLD", zebProgram(), "/REQUEST", d.requests(varnu) + "/Vchld"};
  const simtest::Run run = simtest::run(argv, d.environment());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vchld#none#0#ready"}) << d.diagnostics();
}

TEST(InheritedState, AFileSizeLimitFailsTheCopyAndNotTheRun) {
  E2E_LINUX_ONLY("POSIX resource limits");
  Deployment d;
  const std::string source = d.scratch("big.bin");
  d.write(source, std::string(100000, 'x'));
  const std::string target = d.scratch("copy.bin");
  d.writeRules("[copy]\r\nV Q N null       lcpy " + source + " " + target + "\r\n");
  d.write(d.requests(varnu) + "/Vsize", "copy\r\n");
  Args argv{"/usr/bin/prlimit", "--fsize=65536", zebProgram(), "/REQUEST", d.requests(varnu) + "/Vsize"};
  const simtest::Run run = simtest::run(argv, d.environment());
  EXPECT_EQ(run.status, 0) << "zeb is not ended by SIGXFSZ";
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vsize#none#0#failed"}) << d.diagnostics();
  EXPECT_EQ(states(d.read(varnu, "Vsize#none#0#failed")), std::vector<std::string>{"fail"});
}

TEST(InheritedState, AClosedStandardErrorDoesNotEndAVerboseRun) {
  E2E_LINUX_ONLY("POSIX pipes and SIGPIPE");
  Deployment d;
  d.writeRules("[two]\r\nV Q N null       lrun " + holdProgram() + "\r\nV Q N null       lrun " + holdProgram() +
               "\r\n");
  d.write(d.requests(varnu) + "/Vpipe", "two\r\n");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads what zeb echoes
  spawn::Outputs outputs;
  outputs.outPath = d.scratch("zeb.out");
  outputs.errFd = fds[1];
  const pid_t zeb = spawn::start({zebProgram(), "--verbose", "/REQUEST", d.requests(varnu) + "/Vpipe"},
                                 simtest::environmentWith(d.environment()), outputs);
  ::close(fds[1]);
  ASSERT_GT(zeb, 0);
  EXPECT_EQ(spawn::exitStatus(spawn::wait(zeb)), 0);
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vpipe#none#0#ready"}) << d.diagnostics();
  EXPECT_EQ(states(d.read(varnu, "Vpipe#none#0#ready")), (std::vector<std::string>{"done", "done"}));
}

}  // namespace
}  // namespace e2e
