// SPDX-License-Identifier: Apache-2.0
// zeb's command line as an operator meets it: short forms of --help and
// --version, usage errors that say so, a hint for "/request", a failed
// write to standard output, and --verbose showing what a run logs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    E2E_LINUX_ONLY("standard error and /dev/full as a POSIX shell gives them");
    prepareRollout(d);
  }
  Deployment d;
};

TEST_F(CommandLine, ShortFormsAnswerAsTheLongOnes) {
  for (const auto& [shortForm, longForm] :
       {std::pair<const char*, const char*>{"-h", "--help"}, {"-V", "--version"}}) {
    simtest::Run a = d.zeb({shortForm});
    simtest::Run b = d.zeb({longForm});
    EXPECT_EQ(a.status, 0) << shortForm;
    EXPECT_EQ(a.out, b.out) << shortForm;
    EXPECT_NE(a.out, "") << shortForm;
  }
  EXPECT_EQ(d.messageLog(), "") << "answered without a run";
}

TEST_F(CommandLine, UnknownOptionsAndExtraWordsAreUsageErrors) {
  const std::vector<Args> cases = {
      {"--help", "x"}, {"-h", "/REQUEST"}, {"--version", "x"},       {"--check", "x"},
      {"--bogus"},     {"--requst", "x"},  {"--verbose", "--bogus"},
  };
  for (const Args& args : cases) {
    simtest::Run run = d.zeb(args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << args.back();
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << args[0] << "\n" << run.err;
  }
  EXPECT_EQ(d.messageLog(), "") << "none of them was taken for an agent's call";
}

TEST_F(CommandLine, ALowerCaseRequestOptionGetsAHintAndKeepsItsOutcome) {
  const std::string gui = d.requests(varnu) + "/Vroll";
  d.write(gui, varnuRollout().guiText);
  simtest::Run run = d.zeb({"/request", gui});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "did you mean /REQUEST?\n");
  EXPECT_NE(d.messageLog().find("ZEB0009"), std::string::npos)
      << "still a termination call with too few arguments";

  // An agent's call names a server first: no hint.
  d.writeSettings("CallbackWaitSeconds=0\r\n");
  simtest::Run agent = d.zeb({"VSRV01", "x", "99", "-", "-", "513", "-"});
  EXPECT_EQ(agent.err, "");
}

TEST_F(CommandLine, AFailedWriteToStandardOutputGivesStatus1) {
  for (const char* option : {"--help", "--version", "--check"}) {
    Args argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", zebProgram(), option};
    d.writeSettings("GuiInetPort=70000\r\n");  // so that --check has something to say
    simtest::Run run = simtest::run(argv, d.environment());
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_NE(run.err.find("zeb: cannot write to standard output: No space left on device"), std::string::npos)
        << option << "\n"
        << run.err;
  }
}

TEST_F(CommandLine, VerboseEchoesTheRunsMessagesToStandardError) {
  simtest::Run quiet = d.submit(varnu, "Vquiet", varnuRollout().guiText);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "") << "without --verbose a run says nothing";

  const size_t before = d.messageLog().size();
  const std::string gui = d.requests(varnu) + "/Vloud";
  d.write(gui, varnuRollout().guiText);
  simtest::Run loud = d.zeb({"--verbose", "/REQUEST", gui});
  EXPECT_EQ(loud.status, 0);
  // Exactly the lines the run added to the log, with LF for CR LF.
  std::string expected;
  for (char c : d.messageLog().substr(before)) {
    if (c != '\r') expected += c;
  }
  EXPECT_EQ(loud.err, expected);
  EXPECT_NE(loud.err.find("ZEB0010"), std::string::npos) << loud.err;
  EXPECT_EQ(d.requestFiles(varnu), (std::vector<std::string>{"Vloud#VSRV01#42#send", "Vquiet#VSRV01#41#send"}))
      << "--verbose is no part of the run's own command line";

  // A run that fails at once shows why.
  simtest::Run failed = d.zeb({"--verbose", "/REQUEST", d.scratch("missing")});
  EXPECT_EQ(failed.status, 255);
  EXPECT_NE(failed.err.find("ZEB0001 [F]"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("ZEB0004 [F]"), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace e2e
