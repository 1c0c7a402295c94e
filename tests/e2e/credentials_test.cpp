// SPDX-License-Identifier: Apache-2.0
// The agent user and password given by the GUI travel with the request file
// through its termination runs, reach the agent, and are never written to
// the trace or the message log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

bool contains(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  for (size_t i = 0; i + run.size() <= words.size(); ++i) {
    if (std::equal(run.begin(), run.end(), words.begin() + static_cast<long>(i))) return true;
  }
  return false;
}

TEST(Credentials, TravelThroughTheDataFileAndStayOutOfTheLogs) {
  const std::string user = "deployer";
  const std::string password = "Pw-9f3k!x";
  Flow flow = varnuRollout();
  Deployment d;
  prepareRollout(d);
  // The agent refuses every call that does not carry them.
  ASSERT_EQ(d.simctl(varnu, {"set", "user", user}).status, 0);
  ASSERT_EQ(d.simctl(varnu, {"set", "password", password}).status, 0);
  const std::string dataFile = d.dataFile(varnu, flow.guiName);

  simtest::Run submitted = d.submit(varnu, flow.guiName, flow.guiText, {"/U", user, "/P", password});
  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{flow.names[0]});

  // The submission handed them to the agent and left them for the
  // termination runs in a data file that only its owner can read.
  bool sent = false;
  for (const auto& call : simtest::records(d.state(varnu) + "/calls.log")) {
    if (call.size() > 1 && call[1] == "send") sent = contains(call, {"-u", user, "-p", password});
  }
  EXPECT_TRUE(sent) << "the send request carries -u and -p";
  ASSERT_TRUE(exists(dataFile));
  // File modes are POSIX's; on Windows the file has its folder's access rights.
  if (!onWindows()) {
    EXPECT_EQ(permissions(dataFile), 0600u);
  }
  std::string data = TempDir::read(dataFile);
  EXPECT_NE(data.find("WYVUSER = " + user), std::string::npos) << data;
  EXPECT_NE(data.find("WYVPASS = " + password), std::string::npos) << data;

  // The termination runs get no options; the agent, which refuses anything
  // without the credentials, still takes their install and their listing.
  for (size_t run = 1; run < flow.names.size(); ++run) {
    simtest::Run completed = d.simctl(varnu, {"complete"});
    ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
    ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{flow.names[run]});
    EXPECT_EQ(d.read(varnu, flow.names[run]), withStates(flow.expanded, flow.states[run]));
  }
  EXPECT_FALSE(exists(dataFile)) << "the password does not outlive the request file";

  std::string diagnostics = d.diagnostics();
  EXPECT_NE(diagnostics.find("ZEB0011"), std::string::npos) << "the logs were found";
  EXPECT_EQ(diagnostics.find(password), std::string::npos) << "the password is in a trace or the message log";
  EXPECT_NE(diagnostics.find(user), std::string::npos) << "the user is no secret";
}

}  // namespace
}  // namespace e2e
