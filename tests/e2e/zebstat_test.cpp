// SPDX-License-Identifier: Apache-2.0
// zebstat on installations that zeb itself has worked on: a file waiting for
// its agent, a finished one, a failed one, old waiting files, one file's
// requests and messages, the JSON form read back, and that looking changes
// nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"
#include "support/json.h"

namespace e2e {
namespace {

std::string zebstatProgram() { return std::string(ZEB_BINARY_DIR) + "/zebstat"; }

simtest::Run zebstat(const Deployment& d, const Args& args, const Args& environmentChanges = {}) {
  Args argv{zebstatProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  // A change replaces the deployment's entry of the same name.
  Args env;
  auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& entry : d.environment()) {
    bool replaced = false;
    for (const std::string& c : environmentChanges) replaced = replaced || name(c) == name(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), environmentChanges.begin(), environmentChanges.end());
  return simtest::run(argv, env);
}

std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

// Three request files as zeb leaves them: Vroll (Varnu) waits for its send,
// Kroll (Kesp2) is ready after two completions, and Kbad (Kesp2) failed at
// once because its package cannot be built.
class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    E2E_LINUX_ONLY("zebstat is the POSIX operator's tool, and a Linux program cannot read KOVPATH as Z:\\");
    prepareRollout(d);
    ASSERT_EQ(d.submit(varnu, "Vroll", varnuRollout().guiText).status, 0);
    ASSERT_EQ(d.submit(kesp2, "Kroll", kesp2Rollout().guiText).status, 0);
    ASSERT_EQ(d.simctl(kesp2, {"complete"}).status, 0);
    ASSERT_EQ(d.simctl(kesp2, {"complete"}).status, 0);
    ASSERT_EQ(d.submit(kesp2, "Kbad", "kesp2-rollout missing-1.0\r\n").status, 0);
    ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{waiting});
    ASSERT_EQ(d.requestFiles(kesp2), (std::vector<std::string>{"Kbad#none#0#failed", "Kroll#KSRV01#42#ready"}));
  }

  std::string waitingPath() const { return d.requests(varnu) + "/" + waiting; }

  // Sets the time of the last write of every request file.
  void age(std::chrono::hours hours) const {
    for (const Family* f : {&varnu, &kesp2}) {
      for (const std::string& name : d.requestFiles(*f)) {
        std::filesystem::last_write_time(d.requests(*f) + "/" + name,
                                         std::filesystem::file_time_type::clock::now() - hours);
      }
    }
  }

  Deployment d;
  const std::string waiting = "Vroll#VSRV01#41#send";
  const std::string waitingLine = "V Q N wait 41    send editor-2.1 noforce WKS017";
};

TEST_F(Installation, ListsEveryRequestFileWithItsPhaseCountsAndWaitingRequest) {
  simtest::Run run = zebstat(d, {});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = outputLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;

  // topology, base, server, sequence, phase, null, done, fail, skip, wait, age
  const std::vector<std::vector<std::string>> expected = {
      {"TOPOLOGY", "BASE", "SERVER", "SEQ", "PHASE", "NULL", "DONE", "FAIL", "SKIP", "WAIT", "AGE", "WAITING",
       "REQUEST"},
      {"ksp2_ksrv01", "Kbad", "none", "0", "failed", "0", "0", "1", "4", "0"},
      {"ksp2_ksrv01", "Kroll", "KSRV01", "42", "ready", "0", "5", "0", "0", "0"},
      {"vdom_vsrv01", "Vroll", "VSRV01", "41", "send", "2", "1", "0", "0", "1"},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> w = words(lines[i]);
    ASSERT_GE(w.size(), expected[i].size()) << lines[i];
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + expected[i].size()), expected[i]) << lines[i];
  }
  EXPECT_EQ(words(lines[1]).size(), 11u) << "a finished file has no waiting request";
  EXPECT_EQ(lines[3].substr(lines[3].size() - waitingLine.size()), waitingLine);

  // Columns line up: each phase starts under "PHASE", each age ends under "AGE".
  const size_t phase = lines[0].find("PHASE");
  const size_t ageEnd = lines[0].find("AGE") + 3;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(phase, expected[i][4].size()), expected[i][4]) << lines[i];
    EXPECT_NE(lines[i][ageEnd - 1], ' ') << lines[i];
    EXPECT_TRUE(lines[i].size() == ageEnd || lines[i][ageEnd] == ' ') << lines[i];
  }
}

TEST_F(Installation, JsonGivesTheSameDataToScripts) {
  simtest::Run run = zebstat(d, {"--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  json::Value doc = json::parse(run.out);
  const json::Value& files = doc["files"];
  ASSERT_EQ(files.items.size(), 3u) << run.out;

  struct Expected {
    const char* base;
    const char* server;
    int sequence;
    const char* phase;
    const char* condition;
    std::map<std::string, int> counts;
  };
  const Expected expected[] = {
      {"Kbad", "none", 0, "failed", "failed", {{"null", 0}, {"done", 0}, {"fail", 1}, {"skip", 4}, {"wait", 0}}},
      {"Kroll", "KSRV01", 42, "ready", "ready", {{"null", 0}, {"done", 5}, {"fail", 0}, {"skip", 0}, {"wait", 0}}},
      {"Vroll",
       "VSRV01",
       41,
       "send",
       "waiting",
       {{"null", 2}, {"done", 1}, {"fail", 0}, {"skip", 0}, {"wait", 1}}},
  };
  for (size_t i = 0; i < 3; ++i) {
    const json::Value& f = files[i];
    EXPECT_EQ(f["base"].text, expected[i].base);
    EXPECT_EQ(f["server"].text, expected[i].server);
    EXPECT_EQ(f["sequence"].number, expected[i].sequence);
    EXPECT_EQ(f["phase"].text, expected[i].phase);
    EXPECT_EQ(f["condition"].text, expected[i].condition);
    for (const auto& [state, count] : expected[i].counts) EXPECT_EQ(f["counts"][state].number, count) << state;
    EXPECT_GE(f["age_seconds"].number, 0);
    EXPECT_LT(f["age_seconds"].number, 3600);
  }
  EXPECT_EQ(files[0]["topology"].text, "ksp2_ksrv01");
  EXPECT_EQ(files[2]["topology"].text, "vdom_vsrv01");
  EXPECT_EQ(files[2]["path"].text, waitingPath());
  EXPECT_EQ(files[2]["waiting_request"].text, waitingLine);
  EXPECT_TRUE(files[1]["waiting_request"].isNull());
}

TEST_F(Installation, StalePicksOutFilesWaitingLongerThanTheHoursGiven) {
  age(std::chrono::hours(5));
  const std::vector<std::tuple<const char*, size_t>> cases = {{"4", 1}, {"4.5", 1}, {"6", 0}, {"0", 1}};
  for (const auto& [hours, count] : cases) {
    SCOPED_TRACE(std::string("--stale ") + hours);
    simtest::Run run = zebstat(d, {"--stale", hours, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json::Value files = json::parse(run.out)["files"];
    ASSERT_EQ(files.items.size(), count) << run.out;
    if (count == 1) {
      EXPECT_EQ(files[0]["base"].text, "Vroll") << "only a waiting file is stale, never a finished one";
      EXPECT_GE(files[0]["age_seconds"].number, 5 * 3600);
    }
  }
  simtest::Run text = zebstat(d, {"--stale", "4"});
  ASSERT_EQ(outputLines(text.out).size(), 2u) << text.out;
  EXPECT_NE(text.out.find("5h00m"), std::string::npos) << text.out;
}

TEST_F(Installation, ShowsOneFileWithItsRequestsAndTheMessagesThatNameIt) {
  simtest::Run run = zebstat(d, {waitingPath()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2 null, 1 done, 0 fail, 0 skip, 1 wait"), std::string::npos) << run.out;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : outputLines(run.out)) rows.push_back(words(line));
  for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
           {"1", "V", "Q", "N", "done", "0", "bld.", "editor-2.1"},
           {"2", "V", "Q", "N", "wait", "41", "send", "editor-2.1", "noforce", "WKS017"},
           {"3", "V", "Q", "N", "null", "0", "inst", "editor-2.1", "force", "WKS017"},
           {"4", "V", "Q", "N", "null", "0", "lscm", "editor-2.1", "WKS017"}}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row[0] << "\n" << run.out;
  }
  for (const std::string& message :
       {"ZEB0020 [I] The program has been called to process the request file '" + d.requests(varnu) + "/Vroll'",
        "ZEB0018 [I] The program is about to process the request file '" + d.requests(varnu) +
            "/Vroll#none#0#parsing'",
        "to '" + waiting + "'"}) {
    EXPECT_NE(run.out.find(message), std::string::npos) << message << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("Kroll"), std::string::npos) << "another file's messages are left out";

  simtest::Run asJson = zebstat(d, {"--json", waitingPath()});
  ASSERT_EQ(asJson.status, 0) << asJson.err;
  json::Value f = json::parse(asJson.out);
  EXPECT_EQ(f["phase"].text, "send");
  ASSERT_EQ(f["requests"].items.size(), 4u);
  const char* states[] = {"done", "wait", "null", "null"};
  const char* commands[] = {"bld.", "send", "inst", "lscm"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f["requests"][i]["state"].text, states[i]);
    EXPECT_EQ(f["requests"][i]["command"].text, commands[i]);
    EXPECT_EQ(f["requests"][i]["failure_action"].text, "Q");
    EXPECT_EQ(f["requests"][i]["success_action"].text, "N");
  }
  EXPECT_EQ(f["requests"][1]["sequence"].number, 41);
  EXPECT_EQ(f["requests"][1]["parameters"].text, "editor-2.1 noforce WKS017");
  EXPECT_EQ(f["message_log"].text, d.bin() + "/zeblog.txt");
  bool renamed = false;
  for (const json::Value& m : f["messages"].items) {
    EXPECT_NE(m.text.find("Vroll"), std::string::npos) << m.text;
    renamed = renamed || m.text.find("ZEB0014") != std::string::npos;
  }
  EXPECT_TRUE(renamed);
}

TEST_F(Installation, LookingChangesNothing) {
  auto snapshot = [this] {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.kov())) {
      if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
      else files[e.path().string()] = {0, e.last_write_time()};
    }
    return files;
  };
  const auto before = snapshot();
  for (const Args& args : {Args{}, Args{"--json"}, Args{"--stale", "0"}, Args{waitingPath()},
                           Args{"--json", waitingPath()}, Args{d.requests(kesp2)}}) {
    EXPECT_EQ(zebstat(d, args).status, 0);
  }
  EXPECT_EQ(snapshot(), before);
}

// zebstat takes no lock: a file that a run holds is shown at once.
TEST_F(Installation, ShowsAFileThatARunHolds) {
  const std::string pidFile = d.scratch("holder.pid");
  pid_t holder =
      simtest::start({holdProgram(), "--lock", waitingPath(), pidFile}, d.scratch("holder.out"), d.environment());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(simtest::eventually([&] { return exists(pidFile); }, 30)) << "the holder never got its lock";
  simtest::Run list = zebstat(d, {"--json"});
  simtest::Run file = zebstat(d, {"--json", waitingPath()});
  ::kill(holder, SIGKILL);
  simtest::finish(holder);

  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(json::parse(list.out)["files"][2]["waiting_request"].text, waitingLine);
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(json::parse(file.out)["requests"].items.size(), 4u);
}

TEST_F(Installation, FoldersGivenReplaceTheInstallationsOwn) {
  simtest::Run run = zebstat(d, {"--json", d.requests(kesp2)}, {"KOVPATH"});
  ASSERT_EQ(run.status, 0) << run.err;
  json::Value files = json::parse(run.out)["files"];
  ASSERT_EQ(files.items.size(), 2u);
  EXPECT_EQ(files[0]["base"].text, "Kbad");
  EXPECT_EQ(files[0]["topology"].text, "ksp2_ksrv01");
}

TEST(Zebstat, ExitStatusSaysWhetherItCouldLook) {
  E2E_LINUX_ONLY("zebstat is the POSIX operator's tool");
  Deployment d;
  struct Case {
    Args args;
    Args environment;
    int status;
  };
  const Case cases[] = {
      {{}, {}, 0},                      // nothing submitted yet
      {{d.scratch("nowhere")}, {}, 1},  // a folder that is not there
      {{}, {"KOVPATH"}, 1},             // nowhere to look
      {{"--stale"}, {}, 2},             // hours missing
      {{"--stale", "soon"}, {}, 2},     // not a number
      {{"--bogus"}, {}, 2},             // unknown option
      {{"--help"}, {}, 0},
  };
  for (const Case& c : cases) {
    simtest::Run run = zebstat(d, c.args, c.environment);
    EXPECT_EQ(run.status, c.status) << (c.args.empty() ? "" : c.args[0]) << "\n" << run.out << run.err;
  }
  simtest::Run empty = zebstat(d, {"--json"});
  EXPECT_EQ(json::parse(empty.out)["files"].items.size(), 0u);
}

}  // namespace
}  // namespace e2e
