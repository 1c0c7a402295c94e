// SPDX-License-Identifier: Apache-2.0
// The zeb program running Kesp2 requests of a GUI submission end to end,
// with the simulated agent completing the asynchronous ones by calling zeb
// again as its termination procedure.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/simtest.h"
#include "support/tempdir.h"

namespace {

using Args = std::vector<std::string>;

class Kesp2ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The remote-execution tool demands the credentials as its own
    // parameters, in every run alike.
    dir.write("kov/bin/zeb.ini",
              "[Options]\r\n"
              "Kesp2Rexec=" +
                  simtest::simProgram("qdxrexec.exe") +
                  "\r\n"
                  "Kesp2RexecParm=-u admin -p Kpw-7\r\n");
    // Install the object, check that it is installed, then run a local
    // program that records its argument. An install that fails skips the
    // check.
    dir.write("kov/bin/request.rul",
              "[install]\r\n"
              "K 1 N null 0     inst %0 force\r\n"
              "K Q N null 0     lscm %0\r\n"
              "K Q N null 0     lrun " +
                  simtest::testProgram("record_args") +
                  " after-%0\r\n"
                  "[send]\r\n"
                  "K Q N null 0     send %0 TGT1\r\n"
                  "K Q N null 0     lrun " +
                  simtest::testProgram("record_args") + " after-%0\r\n");
    // The directory where the termination procedure looks for the files of
    // server KSRV01.
    std::filesystem::create_directories(requests());
    dir.write("state/catalogue", "PKG.ONE\n");
    ASSERT_EQ(simctl({"set", "user", "admin"}).status, 0);
    ASSERT_EQ(simctl({"set", "password", "Kpw-7"}).status, 0);
  }

  std::string requests() const { return dir.file("kov/topology/ksp2_ksrv01/requests"); }

  Args environment() const {
    return {"KOVPATH=" + dir.file("kov"), "KESP2_SIM_STATE=" + dir.file("state"),
            "RECORD_ARGS_FILE=" + dir.file("recorded")};
  }

  // Submits a GUI request file as the GUI does.
  simtest::Run submit(const std::string& name, const std::string& lines) const {
    std::string path = requests() + "/" + name;
    dir.write("kov/topology/ksp2_ksrv01/requests/" + name, lines);
    return simtest::run({std::string(ZEB_BINARY_DIR) + "/zeb", "/REQUEST", path}, environment());
  }

  simtest::Run simctl(const Args& args) const {
    Args full{simtest::simProgram("qdxproxy.exe"), "simctl"};
    full.insert(full.end(), args.begin(), args.end());
    return simtest::run(full, environment());
  }

  // Names of the files in the request directory (the data files' "temp"
  // folder aside).
  std::vector<std::string> requestFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(requests())) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The request lines of a request file, comments left out.
  std::vector<std::string> requestLines(const std::string& name) const {
    std::vector<std::string> result;
    for (const std::string& line : simtest::lines(TempDir::read(requests() + "/" + name))) {
      if (!line.empty() && line[0] != ';') result.push_back(line);
    }
    return result;
  }

  std::vector<Args> recorded() const { return simtest::records(dir.file("recorded")); }

  TempDir dir;
};

TEST_F(Kesp2ProgramTest, InstallWaitsForTheAgentAndResumesWhenItCompletes) {
  simtest::Run submitted = submit("K1job", "install PKG.ONE\r\n");
  ASSERT_EQ(submitted.status, 0) << submitted.out;
  ASSERT_EQ(requestFiles(), (std::vector<std::string>{"K1job#KSRV01#1#install"}));
  EXPECT_EQ(requestLines("K1job#KSRV01#1#install"),
            (std::vector<std::string>{
                "K 1 N wait 1     inst PKG.ONE force",
                "K Q N null 0     lscm PKG.ONE",
                "K Q N null 0     lrun " + simtest::testProgram("record_args") + " after-PKG.ONE",
            }));
  EXPECT_TRUE(recorded().empty());

  simtest::Run completed = simctl({"complete"});
  ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
  ASSERT_EQ(requestFiles(), (std::vector<std::string>{"K1job#KSRV01#1#ready"}));
  std::vector<std::string> lines = requestLines("K1job#KSRV01#1#ready");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "K 1 N done 1     inst PKG.ONE force");
  EXPECT_EQ(lines[1].substr(0, 10), "K Q N done");
  EXPECT_EQ(lines[2].substr(0, 10), "K Q N done");
  EXPECT_EQ(recorded(), (std::vector<Args>{{"after-PKG.ONE"}}));

  // Both runs gave the tool its credentials; the logs show no password.
  size_t rexecCalls = 0;
  for (const Args& call : simtest::records(dir.file("state/calls.log"))) {
    if (call.at(0) != "qdxrexec.exe") continue;
    ++rexecCalls;
    EXPECT_EQ((Args{call.begin() + 1, call.begin() + 5}), (Args{"-u", "admin", "-p", "Kpw-7"}));
  }
  EXPECT_EQ(rexecCalls, 2u);
  std::string logs = TempDir::read(dir.file("kov/bin/zeblog.txt")) +
                     TempDir::read(dir.file("kov/bin/zebtrace1.txt")) +
                     TempDir::read(dir.file("kov/bin/zebtrace2.txt"));
  EXPECT_NE(logs.find("ZEB0011"), std::string::npos);
  EXPECT_EQ(logs.find("Kpw-7"), std::string::npos);
}

TEST_F(Kesp2ProgramTest, FailingCompletionTakesTheFailureAction) {
  ASSERT_EQ(submit("K2job", "install PKG.ONE\r\n").status, 0);
  ASSERT_EQ(simctl({"complete", "--code", "514"}).status, 0);
  ASSERT_EQ(requestFiles(), (std::vector<std::string>{"K2job#KSRV01#1#ready"}));
  std::vector<std::string> lines = requestLines("K2job#KSRV01#1#ready");
  ASSERT_EQ(lines.size(), 3u);
  // Failure action "1": the install is done and the check skipped.
  EXPECT_EQ(lines[0], "K 1 N done 1     inst PKG.ONE force");
  EXPECT_EQ(lines[1].substr(0, 10), "K Q N skip");
  EXPECT_EQ(lines[2].substr(0, 10), "K Q N done");
}

TEST_F(Kesp2ProgramTest, AgentCompletesOnItsOwnAfterTheRunHasEnded) {
  ASSERT_EQ(simctl({"mode", "auto"}).status, 0);
  ASSERT_EQ(submit("K3job", "install PKG.ONE\r\n").status, 0);
  // A guard against hanging only.
  ASSERT_TRUE(simtest::eventually([&] {
    std::vector<std::string> names = requestFiles();
    return names.size() == 1 && names[0] == "K3job#KSRV01#1#ready";
  })) << ::testing::PrintToString(requestFiles());
  EXPECT_EQ(recorded(), (std::vector<Args>{{"after-PKG.ONE"}}));
}

TEST_F(Kesp2ProgramTest, SendDoesNotLeaveTheFileWaiting) {
  simtest::Run submitted = submit("K4job", "send PKG.ONE\r\n");
  ASSERT_EQ(submitted.status, 0) << submitted.out;
  ASSERT_EQ(requestFiles(), (std::vector<std::string>{"K4job#none#0#ready"}));
  std::vector<std::string> lines = requestLines("K4job#none#0#ready");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "K Q N done 0     send PKG.ONE TGT1");
  EXPECT_EQ(recorded(), (std::vector<Args>{{"after-PKG.ONE"}}));
  EXPECT_EQ(simctl({"queue"}).out, "");
}

}  // namespace
