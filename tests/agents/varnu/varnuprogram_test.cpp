// SPDX-License-Identifier: Apache-2.0
// The built program drives the Varnu agent (its simulator) through a GUI
// submission and the agent's termination calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/requestfiles.h"
#include "sim/simtest.h"
#include "support/tempdir.h"

namespace {

using Argv = std::vector<std::string>;

class VarnuProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov = dir.path() + "/kov";
    state = dir.file("state");
    dir.write("kov/bin/zeb.ini", "[Options]\r\nVarnuName = " + simtest::simProgram("kesp") + "\r\n");
    // Build, catalogue, send to this system, install there, then list.
    dir.write("kov/bin/request.rul",
              "[install]\r\n"
              "X Q N null 0     bld. %0\r\n"
              "X Q N null 0     cat. %0\r\n"
              "X Q N null 0     send %0 - ZEBHOST\r\n"
              "X Q N null 0     inst %0 - ZEBHOST\r\n"
              "X Q N null 0     lscm %0\r\n");
    // The agent server VSRV01 has the topology name vdom_vsrv01.
    requests = kov + "/topology/vdom_vsrv01/requests";
    // "temp" holds the request's data file, which carries the credentials
    // from the submission to the termination runs.
    std::filesystem::create_directories(requests + "/temp");
    ASSERT_EQ(0, kesp({"simctl", "set", "user", "admin"}).status);
    ASSERT_EQ(0, kesp({"simctl", "set", "password", "Secr3tPw"}).status);
  }

  std::vector<std::string> environment() const {
    return {"KOVPATH=" + kov,
            "VARNU_SIM_STATE=" + state,
            "VARNU_SIM_TERMPROC=" + std::string(ZEB_BINARY_DIR) + "/zeb",
            "RQDATAFILE",
            "WYVUSER",
            "WYVPASS"};
  }

  simtest::Run kesp(Argv arguments) const {
    arguments.insert(arguments.begin(), simtest::simProgram("kesp"));
    return simtest::run(arguments, environment());
  }

  // The GUI's submission of one install of the object.
  int submit(const std::string& object) {
    std::string submitted = dir.write("kov/topology/vdom_vsrv01/requests/Vjob", "install " + object + "\r\n");
    Argv argv = {std::string(ZEB_BINARY_DIR) + "/zeb", "/U", "admin", "/P", "Secr3tPw", "/REQUEST", submitted};
    return simtest::run(argv, environment()).status;
  }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(requests)) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The state word of each request line of the one request file.
  std::vector<std::string> states() const {
    std::vector<std::string> words;
    std::vector<std::string> names = files();
    if (names.size() != 1) return words;
    for (const std::string& line : simtest::lines(TempDir::read(requests + "/" + names[0]))) {
      if (line.size() > 9 && line[0] != ';') words.push_back(line.substr(6, 4));
    }
    return words;
  }

  std::vector<Argv> callsOf(const std::string& word) const {
    std::vector<Argv> found;
    for (const Argv& call : simtest::records(state + "/calls.log")) {
      if (call.size() > 1 && call[1] == word) found.emplace_back(call.begin() + 1, call.end());
    }
    return found;
  }

  std::string diagnostics() const {
    return TempDir::read(kov + "/bin/zeblog.txt") + TempDir::read(kov + "/bin/zebtrace1.txt") +
           TempDir::read(kov + "/bin/zebtrace2.txt");
  }

  TempDir dir;
  std::string kov;
  std::string state;
  std::string requests;
};

TEST_F(VarnuProgramTest, InstallWaitsAndResumesThroughTheTerminationProcedure) {
  EXPECT_EQ(0, submit("PKG1"));
  EXPECT_EQ(std::vector<std::string>{"Vjob#VSRV01#1#send"}, files());
  EXPECT_EQ((std::vector<std::string>{"done", "done", "wait", "null", "null"}), states());

  simtest::Run completed = kesp({"simctl", "complete"});
  ASSERT_EQ(0, completed.status) << completed.err;
  EXPECT_EQ(std::vector<std::string>{"Vjob#VSRV01#2#install"}, files());
  EXPECT_EQ((std::vector<std::string>{"done", "done", "done", "wait", "null"}), states());

  completed = kesp({"simctl", "complete"});
  ASSERT_EQ(0, completed.status) << completed.err;
  EXPECT_EQ(std::vector<std::string>{"Vjob#VSRV01#2#ready"}, files());
  EXPECT_EQ((std::vector<std::string>{"done", "done", "done", "done", "done"}), states());

  // The submission gives the agent the credentials on the command line; the
  // termination runs hand them on in WYVUSER and WYVPASS from the request's
  // data file, which the simulator checks as well.
  EXPECT_EQ((Argv{"send", "PKG1", "ZEBHOST", "-w", "VSRV01", "-m", "ZEBHOST:ZEB.TERM.PROC.1", "-u", "admin", "-p",
                  "Secr3tPw"}),
            callsOf("send").at(0));
  EXPECT_EQ((Argv{"inst", "PKG1", "-w", "ZEBHOST", "-m", "ZEBHOST:ZEB.TERM.PROC.1"}), callsOf("inst").at(0));
  EXPECT_EQ((Argv{"lscm", "PKG1"}), callsOf("lscm").at(0));
  std::string seen = diagnostics();
  EXPECT_NE(std::string::npos, seen.find("-p ********"));
  EXPECT_EQ(std::string::npos, seen.find("Secr3tPw"));
}

TEST_F(VarnuProgramTest, FailingCompletionTakesTheFailureAction) {
  EXPECT_EQ(0, submit("PKG1"));
  ASSERT_EQ(0, kesp({"simctl", "complete"}).status);
  EXPECT_EQ(std::vector<std::string>{"Vjob#VSRV01#2#install"}, files());

  simtest::Run completed = kesp({"simctl", "complete", "--code", "514"});
  ASSERT_EQ(0, completed.status) << completed.err;
  EXPECT_EQ(std::vector<std::string>{"Vjob#VSRV01#2#failed"}, files());
  std::vector<std::string> words = states();
  ASSERT_EQ(5u, words.size());
  EXPECT_EQ("fail", words[3]);
  EXPECT_TRUE(callsOf("lscm").empty()) << "nothing runs after the quit";
}

}  // namespace
