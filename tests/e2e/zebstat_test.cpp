// SPDX-License-Identifier: Apache-2.0
// zebstat on installations that zeb itself has worked on: a file waiting for
// its agent, a finished one, a failed one, old waiting files, files left by
// runs that died, orphaned data files, hostile names and lines, one file's
// requests and messages, the JSON form against its documented example, the
// exit statuses a monitor reads, and that looking changes nothing.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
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

// Runs zebstat with the deployment's environment, where any entry whose name matches a change is
// dropped before all changes are added. A bare "KOVPATH" without '=' has the whole string as its
// name, because find returns npos and substr then takes everything. So it drops the deployment's
// KOVPATH entry and is itself added as it stands.
simtest::Run zebstat(const Deployment& d, const Args& args, const Args& environmentChanges = {}) {
  Args argv{zebstatProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  // A change replaces the deployment's entry of the same name.
  Args env;
  auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& entry : d.environment()) {
    bool replaced = false;
    // The loop goes on after a match. A change only takes out entries of its own name, so entries
    // without a matching change are kept in their first order.
    for (const std::string& c : environmentChanges) replaced = replaced || name(c) == name(entry);
    if (!replaced) env.push_back(entry);
  }
  // Changes go last, so an entry such as "KOVPATH=" with an empty value still reaches the child.
  env.insert(env.end(), environmentChanges.begin(), environmentChanges.end());
  return simtest::run(argv, env);
}

// Splits on '\n' alone. A trailing line feed adds no empty last element, a '\r' would stay in its
// line, and empty text gives no lines at all.
std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "2026-12-17T09:30:00Z": ISO 8601 in UTC, to the second.
bool isIsoTime(const std::string& text) {
  // Each 'd' must be a digit and every other character must match exactly. Only the shape is
  // checked, so a month of 13 would pass; the length test comes first so that the loop never reads
  // past the end.
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The cast to unsigned char keeps std::isdigit defined for bytes above 0x7f.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

// Splits on runs of whitespace, so the padding of aligned columns disappears. Tests then compare
// words, not offsets, except where a test checks the alignment itself.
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
    // The rollout is prepared first, because every submit below relies on it.
    prepareRollout(d);
    ASSERT_EQ(d.submit(varnu, "Vroll", varnuRollout().guiText).status, 0);
    ASSERT_EQ(d.submit(kesp2, "Kroll", kesp2Rollout().guiText).status, 0);
    ASSERT_EQ(d.simctl(kesp2, {"complete"}).status, 0);
    ASSERT_EQ(d.simctl(kesp2, {"complete"}).status, 0);
    // Kbad's GUI text names a package that the asserts below show ends in a failed file at once,
    // with server "none" and sequence 0.
    ASSERT_EQ(d.submit(kesp2, "Kbad", "kesp2-rollout missing-1.0\r\n").status, 0);
    // The file names carry base#server#sequence#phase. Pinning them here means every test starts
    // from the same three names. The kesp2 comparison expects the names in alphabetical order.
    ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{waiting});
    ASSERT_EQ(d.requestFiles(kesp2), (std::vector<std::string>{"Kbad#none#0#failed", "Kroll#KSRV01#42#ready"}));
  }

  // Only Vroll's file is waiting, so most tests hold, age or look up this path.
  std::string waitingPath() const { return d.requests(varnu) + "/" + waiting; }

  // Sets the time of the last write of every request file.
  void age(std::chrono::hours hours) const {
    // Walks both families' request folders. age(std::chrono::hours(0)) sets every file back to
    // now, which the monitor test uses between cases.
    for (const Family* f : {&varnu, &kesp2}) {
      for (const std::string& name : d.requestFiles(*f)) {
        std::filesystem::last_write_time(d.requests(*f) + "/" + name,
                                         std::filesystem::file_time_type::clock::now() - hours);
      }
    }
  }

  Deployment d;
  // The waiting file's name, with VSRV01 as server, 41 as sequence and send as phase, as SetUp
  // asserts.
  const std::string waiting = "Vroll#VSRV01#41#send";
  // The waiting request's line as it stands in the file, with its inner spaces. Tests compare it
  // verbatim where words() would lose the padding.
  const std::string waitingLine = "V Q N wait 41    send editor-2.1 noforce WKS017";
};

TEST_F(Installation, ListsEveryRequestFileWithItsPhaseCountsAndWaitingRequest) {
  simtest::Run run = zebstat(d, {});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = outputLines(run.out);
  // Five lines: the header, one row for each of the three files, and the summary line.
  ASSERT_EQ(lines.size(), 5u) << run.out;

  // topology, base, server, sequence, phase, state, null, done, fail, skip, wait, age, flag
  const std::vector<std::vector<std::string>> expected = {
      {"TOPOLOGY", "BASE", "SERVER", "SEQ", "PHASE", "STATE", "NULL", "DONE", "FAIL", "SKIP", "WAIT", "AGE",
       "FLAG", "WAITING", "REQUEST"},
      {"ksp2_ksrv01", "Kbad", "none", "0", "failed", "failed", "0", "0", "1", "4", "0"},
      {"ksp2_ksrv01", "Kroll", "KSRV01", "42", "ready", "ready", "0", "5", "0", "0", "0"},
      {"vdom_vsrv01", "Vroll", "VSRV01", "41", "send", "waiting", "2", "1", "0", "0", "1"},
  };
  // Only the first expected.size() words of each row are compared. The age and the flag or
  // waiting-request words after them vary from row to row, so rows are allowed to be longer.
  for (size_t i = 0; i < expected.size(); ++i) {
    std::vector<std::string> w = words(lines[i]);
    ASSERT_GE(w.size(), expected[i].size()) << lines[i];
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + expected[i].size()), expected[i]) << lines[i];
  }
  EXPECT_EQ(words(lines[1]).size(), 13u) << "a finished file has no waiting request";
  // The tail of Vroll's row must be the waiting line byte for byte, padding included.
  EXPECT_EQ(lines[3].substr(lines[3].size() - waitingLine.size()), waitingLine);
  EXPECT_EQ(lines[4], "3 request files: 0 running, 1 waiting, 0 stuck, 1 ready, 1 failed");

  // Columns line up: each phase starts under "PHASE", each age ends under "AGE".
  const size_t phase = lines[0].find("PHASE");
  // AGE is right-aligned: ageEnd is the column just after its 'E'. Each age's last character must
  // sit under that 'E' and be followed by a space or the end of the line.
  const size_t ageEnd = lines[0].find("AGE") + 3;
  for (size_t i = 1; i < expected.size(); ++i) {
    // PHASE is left-aligned, so each phase value must start at the header's PHASE column.
    EXPECT_EQ(lines[i].substr(phase, expected[i][4].size()), expected[i][4]) << lines[i];
    EXPECT_NE(lines[i][ageEnd - 1], ' ') << lines[i];
    EXPECT_TRUE(lines[i].size() == ageEnd || lines[i][ageEnd] == ' ') << lines[i];
  }
}

TEST_F(Installation, JsonGivesTheSameDataToScripts) {
  simtest::Run run = zebstat(d, {"--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  json::Value doc = json::parse(run.out);
  // The document's version is checked as the number 2.
  EXPECT_EQ(doc["version"].number, 2);
  EXPECT_TRUE(isIsoTime(doc["generated"].text)) << doc["generated"].text;
  EXPECT_EQ(doc["problems"].items.size(), 0u);
  const json::Value& files = doc["files"];
  ASSERT_EQ(files.items.size(), 3u) << run.out;

  struct Expected {
    const char* base;
    const char* server;
    int sequence;
    const char* phase;
    const char* state;
    std::map<std::string, int> counts;
  };
  // The expected order is by base name (Kbad, Kroll, Vroll), the same order the table shows. The
  // loop below indexes files positionally.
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
    EXPECT_EQ(f["state"].text, expected[i].state);
    EXPECT_TRUE(isIsoTime(f["modified"].text)) << f["modified"].text;
    for (const auto& [state, count] : expected[i].counts) EXPECT_EQ(f["counts"][state].number, count) << state;
    // All three files were written during SetUp, so each age must be under an hour, counted from
    // the last write.
    EXPECT_GE(f["age_seconds"].number, 0);
    EXPECT_LT(f["age_seconds"].number, 3600);
  }
  EXPECT_EQ(files[0]["topology"].text, "ksp2_ksrv01");
  EXPECT_EQ(files[2]["topology"].text, "vdom_vsrv01");
  // The JSON path is the full path of the request file, including the suffix that encodes the
  // phase.
  EXPECT_EQ(files[2]["path"].text, waitingPath());
  EXPECT_EQ(files[2]["waiting_request"]["line"].text, waitingLine);
  EXPECT_EQ(files[2]["waiting_request"]["sequence"].number, 41);
  // A ready file has no waiting request, which shows as a JSON null rather than an absent member.
  EXPECT_TRUE(files[1]["waiting_request"].isNull());
}

TEST_F(Installation, StalePicksOutFilesWaitingLongerThanTheHoursGiven) {
  // After this every file is five hours old, finished ones included, so the cases show which
  // states count as stale.
  age(std::chrono::hours(5));
  // Each pair gives the hours and the number of files expected. At 5h of age, 4 and 4.5 are
  // exceeded, so fractional hours are accepted. 6 is not exceeded. Even 0 selects only Vroll,
  // though Kroll and Kbad are just as old.
  const std::vector<std::tuple<const char*, size_t>> cases = {{"4", 1}, {"4.5", 1}, {"6", 0}, {"0", 1}};
  for (const auto& [hours, count] : cases) {
    SCOPED_TRACE(std::string("--stale ") + hours);
    simtest::Run run = zebstat(d, {"--stale", hours, "--json"});
    // Exit status 1 means a stale file was found, and 0 means none was.
    ASSERT_EQ(run.status, count == 1 ? 1 : 0) << run.err;
    const json::Value files = json::parse(run.out)["files"];
    ASSERT_EQ(files.items.size(), count) << run.out;
    if (count == 1) {
      EXPECT_EQ(files[0]["base"].text, "Vroll") << "only a waiting file is stale, never a finished one";
      // 5 × 3600 = 18000 seconds is the least age possible after age(5h).
      EXPECT_GE(files[0]["age_seconds"].number, 5 * 3600);
    }
  }
  simtest::Run text = zebstat(d, {"--stale", "4"});
  // Three lines for one stale file.
  ASSERT_EQ(outputLines(text.out).size(), 3u) << text.out;
  // Ages print as hours and two-digit minutes: 18000 s gives 5h00m.
  EXPECT_NE(text.out.find("5h00m"), std::string::npos) << text.out;

  // Nothing to say, nothing said: a cron job mails only when there is something.
  simtest::Run quiet = zebstat(d, {"--stale", "6"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
}

TEST_F(Installation, ShowsOneFileWithItsRequestsAndTheMessagesThatNameIt) {
  simtest::Run run = zebstat(d, {waitingPath()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The counts sentence for Vroll's four lines: two null, one done and one wait.
  EXPECT_NE(run.out.find("2 null, 1 done, 0 fail, 0 skip, 1 wait"), std::string::npos) << run.out;
  // The label is padded to a fixed width before the value, hence the run of spaces.
  EXPECT_NE(run.out.find("state     waiting"), std::string::npos) << run.out;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : outputLines(run.out)) rows.push_back(words(line));
  // In the detail view each request line is prefixed by its position from 1. Rows are compared as
  // words and may appear anywhere in the output.
  for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
           {"1", "V", "Q", "N", "done", "0", "bld.", "editor-2.1"},
           {"2", "V", "Q", "N", "wait", "41", "send", "editor-2.1", "noforce", "WKS017"},
           {"3", "V", "Q", "N", "null", "0", "inst", "editor-2.1", "force", "WKS017"},
           {"4", "V", "Q", "N", "null", "0", "lscm", "editor-2.1", "WKS017"}}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row[0] << "\n" << run.out;
  }
  // The messages tie the file's history together. ZEB0020 names the GUI file without any suffix,
  // ZEB0018 names its parsing name, and a rename line ends in the current name.
  for (const std::string& message :
       {"ZEB0020 [I] The program has been called to process the request file '" + d.requests(varnu) + "/Vroll'",
        "ZEB0018 [I] The program is about to process the request file '" + d.requests(varnu) +
            "/Vroll#none#0#parsing'",
        "to '" + waiting + "'"}) {
    EXPECT_NE(run.out.find(message), std::string::npos) << message << "\n" << run.out;
  }
  // Only messages about this file are shown, so the other family's base must be absent.
  EXPECT_EQ(run.out.find("Kroll"), std::string::npos) << "another file's messages are left out";

  simtest::Run asJson = zebstat(d, {"--json", waitingPath()});
  ASSERT_EQ(asJson.status, 0) << asJson.err;
  ASSERT_EQ(json::parse(asJson.out)["files"].items.size(), 1u) << asJson.out;
  json::Value f = json::parse(asJson.out)["files"][0];
  EXPECT_EQ(f["phase"].text, "send");
  ASSERT_EQ(f["requests"].items.size(), 4u);
  // States and commands in file order: the first line is done, the second waits, and the last two
  // have not started.
  const char* states[] = {"done", "wait", "null", "null"};
  const char* commands[] = {"bld.", "send", "inst", "lscm"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f["requests"][i]["state"].text, states[i]);
    EXPECT_EQ(f["requests"][i]["command"].text, commands[i]);
    EXPECT_EQ(f["requests"][i]["failure_action"].text, "Q");
    EXPECT_EQ(f["requests"][i]["success_action"].text, "N");
  }
  // Only the waiting request carries sequence 41. Its parameters are the rest of the line after
  // the command.
  EXPECT_EQ(f["requests"][1]["sequence"].number, 41);
  EXPECT_EQ(f["requests"][1]["parameters"].text, "editor-2.1 noforce WKS017");
  // The log that messages are drawn from is zeblog.txt in the deployment's bin folder.
  EXPECT_EQ(f["message_log"].text, d.bin() + "/zeblog.txt");
  bool renamed = false;
  // Every message returned must mention Vroll, and at least one must carry ZEB0014.
  for (const json::Value& m : f["messages"].items) {
    EXPECT_NE(m.text.find("Vroll"), std::string::npos) << m.text;
    renamed = renamed || m.text.find("ZEB0014") != std::string::npos;
  }
  EXPECT_TRUE(renamed);
}

TEST_F(Installation, LookingChangesNothing) {
  // Records size and write time for every regular file under kov, and write time alone for
  // everything else. A directory's time also catches files created and deleted inside it. Since
  // the map is keyed by path, an added or removed entry also makes the snapshots differ.
  auto snapshot = [this] {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.kov())) {
      if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
      else files[e.path().string()] = {0, e.last_write_time()};
    }
    return files;
  };
  const auto before = snapshot();
  // These cover each way of looking: the table, JSON, --stale, --orphans, one file in text and in
  // JSON, and a folder given on the command line.
  for (const Args& args : {Args{}, Args{"--json"}, Args{"--stale", "0"}, Args{"--orphans"}, Args{waitingPath()},
                           Args{"--json", waitingPath()}, Args{d.requests(kesp2)}}) {
    EXPECT_LE(zebstat(d, args).status, 1) << args[0];
  }
  EXPECT_EQ(snapshot(), before);
}

// zebstat takes no lock: a file that a run holds is shown at once.
TEST_F(Installation, ShowsAFileThatARunHolds) {
  // The holder program creates this pid file once it holds the lock, as the assertion message
  // below says. Waiting for the file means zebstat runs against a held file.
  const std::string pidFile = d.scratch("holder.pid");
  pid_t holder =
      simtest::start({holdProgram(), "--lock", waitingPath(), pidFile}, d.scratch("holder.out"), d.environment());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(simtest::eventually([&] { return exists(pidFile); }, 30)) << "the holder never got its lock";
  // Both runs happen while the lock is held. The holder is killed before any ASSERT, so a failing
  // assertion cannot leave it running.
  simtest::Run list = zebstat(d, {"--json"});
  simtest::Run file = zebstat(d, {"--json", waitingPath()});
  ::kill(holder, SIGKILL);
  simtest::finish(holder);

  ASSERT_EQ(list.status, 0) << list.err;
  // Entry 2 is Vroll in name order. A held file still shows its waiting line, because the file is
  // read without a lock.
  EXPECT_EQ(json::parse(list.out)["files"][2]["waiting_request"]["line"].text, waitingLine);
  // Holding the lock is what turns the state from "waiting" into "running".
  EXPECT_EQ(json::parse(list.out)["files"][2]["state"].text, "running");
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(json::parse(file.out)["files"][0]["requests"].items.size(), 4u);
}

// A run that hangs keeps its file "running" for ever: --stale names it once
// the file has not changed for the hours given, and the age counts from
// that last change, not from when the run began.
TEST_F(Installation, StaleListsARunningFileUnchangedForTheHoursGiven) {
  // The files are aged before the lock is taken, so the five-hour write time is what the stale
  // check must see while the file is held.
  age(std::chrono::hours(5));
  const std::string pidFile = d.scratch("holder.pid");
  pid_t holder =
      simtest::start({holdProgram(), "--lock", waitingPath(), pidFile}, d.scratch("holder.out"), d.environment());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(simtest::eventually([&] { return exists(pidFile); }, 30)) << "the holder never got its lock";
  // With --stale 4 and --json the held file is listed. With --stale 6 nothing is printed. The
  // plain --stale 4 run gives the table checked below.
  simtest::Run old = zebstat(d, {"--stale", "4", "--json"});
  simtest::Run young = zebstat(d, {"--stale", "6"});
  simtest::Run table = zebstat(d, {"--stale", "4"});
  ::kill(holder, SIGKILL);
  simtest::finish(holder);

  EXPECT_EQ(old.status, 1) << old.err;
  const json::Value doc = json::parse(old.out);
  ASSERT_EQ(doc["files"].items.size(), 1u) << old.out;
  EXPECT_EQ(doc["files"][0]["state"].text, "running");
  // The file entry itself carries a "stale" flag, besides the problem entry below.
  EXPECT_TRUE(doc["files"][0]["stale"].boolean);
  EXPECT_GE(doc["files"][0]["age_seconds"].number, 5 * 3600);
  ASSERT_EQ(doc["problems"].items.size(), 1u) << old.out;
  EXPECT_EQ(doc["problems"][0]["kind"].text, "stale");
  EXPECT_EQ(doc["problems"][0]["detail"].text, "running, unchanged for 5h00m: its run may hang");
  EXPECT_EQ(young.status, 0) << young.err;
  EXPECT_EQ(young.out, "");
  const std::vector<std::string> lines = outputLines(table.out);
  ASSERT_GE(lines.size(), 2u) << table.out;
  // Word 5 is the STATE column and word 11 the AGE column, counting from TOPOLOGY as word 0 in the
  // header.
  EXPECT_EQ(words(lines[1])[5], "running") << lines[1];
  EXPECT_EQ(words(lines[1])[11], "5h00m") << lines[1];
}

// A clock set back leaves files written "in the future": their age would
// read 0 and hide them from --stale, so they are flagged instead.
TEST_F(Installation, AFileWrittenLaterThanNowIsFlagged) {
  // Two hours ahead of now makes Vroll's write time lie in the future.
  std::filesystem::last_write_time(waitingPath(),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(2));
  simtest::Run list = zebstat(d, {"--json"});
  // A future time on a waiting file is a problem, so the status is 1.
  EXPECT_EQ(list.status, 1) << list.err;
  const json::Value doc = json::parse(list.out);
  ASSERT_EQ(doc["problems"].items.size(), 1u) << list.out;
  EXPECT_EQ(doc["problems"][0]["kind"].text, "future_time");
  EXPECT_EQ(doc["problems"][0]["path"].text, waitingPath());

  // --stale 100 would not select a file that is minutes old. Vroll is listed only because of its
  // future time.
  simtest::Run stale = zebstat(d, {"--stale", "100"});
  EXPECT_EQ(stale.status, 1) << stale.err;
  const std::vector<std::string> lines = outputLines(stale.out);
  ASSERT_GE(lines.size(), 3u) << stale.out;
  // Word 1 is BASE and word 12 is the first word of FLAG.
  EXPECT_EQ(words(lines[1])[1], "Vroll") << lines[1];
  EXPECT_EQ(words(lines[1])[12], "future") << lines[1];
  EXPECT_NE(stale.out.find("later than now"), std::string::npos) << stale.out;

  // A finished file written later than now needs nobody.
  std::filesystem::last_write_time(waitingPath(), std::filesystem::file_time_type::clock::now());
  // Vroll is set back to now first, so that only Kroll has a future time. Status 0 shows that a
  // future time on a ready file raises no problem.
  std::filesystem::last_write_time(d.requests(kesp2) + "/Kroll#KSRV01#42#ready",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(2));
  EXPECT_EQ(zebstat(d, {"--json"}).status, 0);
}

// A monitoring plug-in's line, read as a monitor reads it:
// "ZEB STATUS - text | label=value[UOM][;warn;crit;min;max] ...".
struct PluginLine {
  // Stays false unless the whole output matched and every performance datum parsed.
  bool wellFormed = false;
  std::string status, text;
  std::map<std::string, std::string> perf;  // label -> value with its unit
};

// Matches the whole output with regex_match, so exactly one line ending in '\n' is accepted. For
// example, "ZEB OK - 1 waiting | waiting=1 oldest_waiting=18000s;14400\n" gives status OK, text "1
// waiting", and perf {waiting: "1", oldest_waiting: "18000s"}. Thresholds are checked for shape
// and then dropped.
PluginLine parsePluginLine(const std::string& out) {
  PluginLine p;
  // The text is matched lazily and excludes '|' and '\n', so the first " | " separates it from the
  // performance data. Without that part, group 3 is empty and the loop below finds no items.
  static const std::regex head("ZEB (OK|WARNING|CRITICAL|UNKNOWN) - ([^|\n]*?)(?: \\| ([^|\n]*))?\n");
  static const std::regex datum(
      "([^=' ]+)=(-?[0-9]+(?:\\.[0-9]+)?)(s|ms|us|%|B|KB|MB|TB|c)?(?:;[-0-9.:~@]*){0,4}");
  std::smatch m;
  if (!std::regex_match(out, m, head)) return p;
  p.status = m[1];
  p.text = m[2];
  std::istringstream in(m[3].str());
  for (std::string item; in >> item;) {
    std::smatch d;
    // A single bad datum returns with wellFormed still false.
    if (!std::regex_match(item, d, datum)) return p;
    // A repeated label overwrites its earlier value. The map also sorts labels alphabetically,
    // which the test below relies on.
    p.perf[d[1]] = d[2].str() + d[3].str();
  }
  p.wellFormed = true;
  return p;
}

TEST_F(Installation, MonitorPrintsOnePluginLineWithItsStatus) {
  // Vroll waits, Kroll is ready, Kbad failed.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Args options;
    int status;
    const char* word;
  };
  const std::string folder = d.requests(varnu);
  // Statuses 0 to 3 go with OK, WARNING, CRITICAL and UNKNOWN. In the last case a file past
  // --critical outranks an unreadable one, so the result is 2, not 3.
  const Case cases[] = {
      {"a waiting and a failed file", [] {}, {}, 0, "OK"},
      {"younger than --warning", [] {}, {"--warning", "1", "--critical", "2"}, 0, "OK"},
      {"waiting past --warning",
       [&] { age(std::chrono::hours(5)); },
       {"--warning", "4", "--critical", "6"},
       1,
       "WARNING"},
      {"waiting past --critical",
       [&] { age(std::chrono::hours(5)); },
       {"--warning", "1", "--critical", "4.5"},
       2,
       "CRITICAL"},
      {"a stuck file",
       [&] { d.write(folder + "/Vkill#none#0#parsing", d.read(varnu, waiting)); },
       {},
       1,
       "WARNING"},
      {"an orphaned data file", [&] { d.write(d.dataFile(kesp2, "Kroll"), "[env]\r\n"); }, {}, 1, "WARNING"},
      {"a file it cannot read",
       [&] { std::filesystem::create_symlink(d.scratch("gone"), folder + "/Vlink#none#0#parsing"); },
       {},
       3,
       "UNKNOWN"},
      {"a file it cannot read, and one past --critical",
       [&] {
         age(std::chrono::hours(5));
         std::filesystem::create_symlink(d.scratch("gone"), folder + "/Vlink#none#0#parsing");
       },
       {"--critical", "4"},
       2,
       "CRITICAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same state: extra files are removed (remove returns false if the
    // file is absent), and every file is reset to now. Only then does prepare run.
    std::filesystem::remove(folder + "/Vkill#none#0#parsing");
    std::filesystem::remove(folder + "/Vlink#none#0#parsing");
    std::filesystem::remove(d.dataFile(kesp2, "Kroll"));
    age(std::chrono::hours(0));
    c.prepare();
    Args args{"--monitor"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    simtest::Run run = zebstat(d, args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    const PluginLine line = parsePluginLine(run.out);
    ASSERT_TRUE(line.wellFormed) << run.out;
    EXPECT_EQ(line.status, c.word) << run.out;
    // std::map yields labels in sorted order, so this checks that exactly these six labels appear
    // and no others.
    const std::vector<std::string> labels{"failed", "oldest_waiting", "orphans", "running", "stuck", "waiting"};
    std::vector<std::string> got;
    for (const auto& [label, value] : line.perf) got.push_back(label);
    EXPECT_EQ(got, labels) << run.out;
    // waiting stays at 1 in every case, so neither the stuck Vkill copy nor the dangling Vlink is
    // counted as waiting.
    EXPECT_EQ(line.perf.at("waiting"), "1");
    EXPECT_EQ(line.perf.at("failed"), "1");
    EXPECT_EQ(line.perf.at("oldest_waiting").back(), 's');
  }

  // After aging, the oldest waiting file is 5 × 3600 = 18000 seconds old.
  age(std::chrono::hours(5));
  const PluginLine aged = parsePluginLine(zebstat(d, {"--monitor"}).out);
  EXPECT_EQ(aged.perf.at("oldest_waiting"), "18000s") << "to the second: the test sets the age to whole hours";
}

TEST_F(Installation, MonitorSaysUnknownForABadCommandLine) {
  // --monitor comes first in some lists and later in others. In each case a bad value, an
  // incompatible option or an unknown option must still give a well-formed plugin line with status
  // 3.
  for (const Args& args : {Args{"--monitor", "--warning", "soon"}, Args{"--critical", "x", "--monitor"},
                           Args{"--monitor", "--json"}, Args{"--monitor", "--bogus"}}) {
    simtest::Run run = zebstat(d, args);
    EXPECT_EQ(run.status, 3) << args[1];
    EXPECT_TRUE(parsePluginLine(run.out).wellFormed) << run.out;
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the UNKNOWN prefix.
    EXPECT_EQ(run.out.rfind("ZEB UNKNOWN - ", 0), 0u) << run.out;
  }
  // Without --monitor the thresholds are a usage error as any other.
  EXPECT_EQ(zebstat(d, {"--warning", "1"}).status, 2);
}

// A message-log line stamped the given hours ago, as zeb stamps it (local time).
std::string logLine(double hoursAgo, const std::string& text) {
  // hoursAgo may be fractional. It is converted to whole seconds before subtracting from now.
  const std::time_t at = std::time(nullptr) - static_cast<std::time_t>(hoursAgo * 3600);
  char stamp[32];
  // Month/day/year and a 24-hour time in the local time zone, matching how the text above says zeb
  // stamps its log.
  std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", std::localtime(&at));
  return std::string(stamp) + " " + text;
}

// A callback that finds no file leaves that file "waiting": only the
// message log tells, and --log-since reads it, rotated files included.
TEST_F(Installation, LogSinceListsTheErrorLinesOfTheLastHours) {
  // A fresh installation has no error lines in the last day, so the output is empty and the status
  // 0.
  simtest::Run quiet = zebstat(d, {"--log-since", "24"});
  EXPECT_EQ(quiet.status, 0) << quiet.out << quiet.err;
  EXPECT_EQ(quiet.out, "");

  d.writeSettings("CallbackWaitSeconds=0\r\n");  // the callback need not wait for a file that never comes
  // The call is expected to fail. Afterwards the log holds the ZEB0007 [F] line searched for
  // below.
  simtest::Run callback = d.zeb({"VSRV01", "WKS017", "99", "x", "0", "513", "0"});
  ASSERT_NE(callback.status, 0);
  simtest::Run found = zebstat(d, {"--log-since", "1"});
  EXPECT_EQ(found.status, 1) << found.err;
  ASSERT_EQ(outputLines(found.out).size(), 1u) << found.out;
  EXPECT_NE(found.out.find(" ZEB0007 [F] Cannot find request file for termination procedure"), std::string::npos)
      << found.out;

  // The log is rewritten below with controlled stamps. The expected output holds only two lines,
  // so the callback's line written above is not among them.
  const std::string log = d.bin() + "/zeblog.txt";
  const std::string rotated = logLine(3, "ZEB0042 [F] rotated, recent") + "\r\n";
  const std::string old = logLine(30, "ZEB0036 [E] current, too old") + "\r\n";
  const std::string info = logLine(2, "ZEB0005 [I] ***** The program is starting *****") + "\r\n";
  const std::string recent = logLine(2, "ZEB0036 [E] current, recent") + "\r\n";
  // The .2 file's line is 40 hours old, the .1 file's 3 hours, and the current log mixes one line
  // of 30 hours, an [I] line and an [E] line of 2 hours. Within 24 hours only the rotated [F] and
  // the recent [E] qualify, so the [I] level and the 30-hour line are left out.
  d.write(log + ".2", logLine(40, "ZEB0007 [F] oldest rotated") + "\r\n");
  d.write(log + ".1", rotated);
  d.write(log, old + info + recent);
  simtest::Run day = zebstat(d, {"--log-since", "24"});
  EXPECT_EQ(day.status, 1) << day.err;
  // Output lines end in '\n' alone: the "\r\n" of each log line is cut by two bytes. The rotated
  // file's line comes before the current log's.
  EXPECT_EQ(day.out, rotated.substr(0, rotated.size() - 2) + "\n" + recent.substr(0, recent.size() - 2) + "\n");
  // The newest error line is two hours old, so one hour finds nothing and the status is 0.
  simtest::Run hour = zebstat(d, {"--log-since", "1"});
  EXPECT_EQ(hour.status, 0) << hour.out;
  EXPECT_EQ(hour.out, "");

  // A non-numeric value, or combining with --json, is a usage error with status 2.
  EXPECT_EQ(zebstat(d, {"--log-since", "x"}).status, 2);
  EXPECT_EQ(zebstat(d, {"--log-since", "1", "--json"}).status, 2);
}

// The text exposition format, read line by line as a collector reads it:
// "# HELP name text", "# TYPE name type" before the first sample of the
// name, and samples "name{label="value",...} number". Gives the samples
// by their whole series name, or fails the test.
std::map<std::string, double> parseExposition(const std::string& text) {
  std::map<std::string, double> samples;
  std::map<std::string, std::string> types;
  // HELP lines are accepted and ignored. TYPE lines are recorded so that each sample name can be
  // checked to have had one earlier.
  static const std::regex help("# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*");
  static const std::regex type("# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)");
  // Labels are a brace list of name="value" pairs where the value allows only the escapes \\, \"
  // and \n. The number may be decimal, exponent form, NaN or ±Inf.
  static const std::regex sample(
      "([a-zA-Z_:][a-zA-Z0-9_:]*)(\\{(?:[a-zA-Z_][a-zA-Z0-9_]*=\"(?:[^\"\\\\\\n]|\\\\[\\\\\"n])*\""
      "(?:,[a-zA-Z_][a-zA-Z0-9_]*=\"(?:[^\"\\\\\\n]|\\\\[\\\\\"n])*\")*)?\\})? "
      "(-?[0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?|NaN|[-+]Inf)");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "the last line ends with a line feed";
  for (const std::string& line : outputLines(text)) {
    std::smatch m;
    if (std::regex_match(line, m, help)) continue;
    if (std::regex_match(line, m, type)) {
      // A second TYPE line for the same name fails the test.
      EXPECT_EQ(types.count(m[1]), 0u) << "a second TYPE line for " << m[1];
      types[m[1]] = m[2];
      continue;
    }
    if (!std::regex_match(line, m, sample)) {
      // Reports each bad line and continues, so one run shows every line that does not fit the
      // format.
      ADD_FAILURE() << "not a line of the text format: " << line;
      continue;
    }
    EXPECT_EQ(types.count(m[1]), 1u) << m[1] << " has no TYPE line before its first sample";
    // The key is the name with its whole label block. For example,
    // zeb_orphaned_data_files{topology="ksp2_ksrv01"} and the same name with vdom_vsrv01 are
    // separate series, and a repeat of either fails.
    const std::string series = m[1].str() + m[2].str();
    EXPECT_EQ(samples.count(series), 0u) << series << " twice";
    samples[series] = std::stod(m[3]);
  }
  return samples;
}

TEST_F(Installation, MetricsAreTheTextFormatOfATextfileCollector) {
  // A callback that finds no file: an [F] line in the message log.
  d.writeSettings("CallbackWaitSeconds=0\r\n");
  // This failing call leaves one ZEB0007 [F] line in the log. The next line adds one orphaned data
  // file, and aging then makes Vroll about 7200 seconds old.
  ASSERT_NE(d.zeb({"VSRV01", "WKS017", "99", "x", "0", "513", "0"}).status, 0);
  d.write(d.dataFile(kesp2, "Kroll"), "[env]\r\n");
  age(std::chrono::hours(2));
  simtest::Run run = zebstat(d, {"--metrics"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, double> m = parseExposition(run.out);
  // Series with value 0 must be present too, such as ksp2_ksrv01 waiting or a running age when
  // nothing runs, so a collector always sees each one.
  const std::map<std::string, double> expected = {
      {"zeb_request_files{topology=\"ksp2_ksrv01\",state=\"failed\"}", 1},
      {"zeb_request_files{topology=\"ksp2_ksrv01\",state=\"ready\"}", 1},
      {"zeb_request_files{topology=\"ksp2_ksrv01\",state=\"waiting\"}", 0},
      {"zeb_request_files{topology=\"vdom_vsrv01\",state=\"waiting\"}", 1},
      {"zeb_request_files{topology=\"vdom_vsrv01\",state=\"stuck\"}", 0},
      {"zeb_oldest_file_age_seconds{state=\"waiting\"}", 7200},
      {"zeb_oldest_file_age_seconds{state=\"running\"}", 0},
      {"zeb_orphaned_data_files{topology=\"ksp2_ksrv01\"}", 1},
      {"zeb_orphaned_data_files{topology=\"vdom_vsrv01\"}", 0},
      {"zeb_log_messages{message=\"ZEB0007\",level=\"F\"}", 1},
      {"zeb_stat_unreadable", 0},
  };
  for (const auto& [series, value] : expected) {
    ASSERT_EQ(m.count(series), 1u) << series << " missing in\n" << run.out;
    if (series.find("age") != std::string::npos) {
      // Ages may drift by the seconds the test takes, so they are compared within 60 of the
      // expected value.
      EXPECT_NEAR(m.at(series), value, 60) << series;
    } else {
      EXPECT_EQ(m.at(series), value) << series;
    }
  }
  // 2 topologies × 5 state series + 2 oldest-age series + 2 orphan series + 1 log-message series +
  // 1 unreadable gauge = 16 samples in all.
  EXPECT_EQ(m.size(), 2 * 5 + 2 + 2 + 1 + 1u) << run.out;

  // A topology name that would break the format is escaped.
  std::filesystem::create_directories(d.kov() + "/topology/odd\"name\\/requests");
  d.write(d.kov() + "/topology/odd\"name\\/requests/Xodd#none#0#ready", "");
  EXPECT_EQ(parseExposition(zebstat(d, {"--metrics"}).out)
                .count("zeb_request_files{topology=\"odd\\\"name\\\\\",state=\"ready\"}"),
            1u);

  // With --output the file is replaced whole and nothing else is left.
  const std::string folder = d.scratch("collector");
  std::filesystem::create_directories(folder);
  d.write(folder + "/zeb.prom", "old\n");
  simtest::Run written = zebstat(d, {"--metrics", "--output", folder + "/zeb.prom"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  // With the odd topology added there are 3 × 5 + 2 + 3 + 1 + 1 = 22 samples. The old "old\n"
  // content would not have parsed.
  EXPECT_EQ(parseExposition(TempDir::read(folder + "/zeb.prom")).size(), 3 * 5 + 2 + 3 + 1 + 1u);
  std::vector<std::string> names;
  // The directory listing must contain the written file and nothing else, for example no temporary
  // file beside it.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"zeb.prom"});
  // A missing directory cannot be written, which is status 3 with "cannot write" on standard
  // error.
  simtest::Run nowhere = zebstat(d, {"--metrics", "--output", d.scratch("missing/zeb.prom")});
  EXPECT_EQ(nowhere.status, 3);
  EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos) << nowhere.err;
  // --output without --metrics, and --metrics with --json, are usage errors with status 2.
  EXPECT_EQ(zebstat(d, {"--output", folder + "/x.prom"}).status, 2);
  EXPECT_EQ(zebstat(d, {"--metrics", "--json"}).status, 2);
}

TEST_F(Installation, JsonSummaryCountsFilesPerStateAndOrphans) {
  // Kroll is ready, so this data file is orphaned and the status becomes 1.
  d.write(d.dataFile(kesp2, "Kroll"), "[env]\r\n");
  simtest::Run run = zebstat(d, {"--json"});
  EXPECT_EQ(run.status, 1) << run.err;
  const json::Value doc = json::parse(run.out);
  EXPECT_EQ(doc["version"].number, 2);
  const json::Value summary = doc["summary"];
  // The summary counts files per state. Stuck is present with 0 even though no file is stuck.
  EXPECT_EQ(summary["counts"]["waiting"].number, 1);
  EXPECT_EQ(summary["counts"]["ready"].number, 1);
  EXPECT_EQ(summary["counts"]["failed"].number, 1);
  EXPECT_EQ(summary["counts"]["stuck"].number, 0);
  ASSERT_EQ(summary["orphans"].items.size(), 1u);
  EXPECT_EQ(summary["orphans"][0]["path"].text, d.dataFile(kesp2, "Kroll"));
  EXPECT_GE(summary["orphans"][0]["age_seconds"].number, 0);
}

TEST_F(Installation, FoldersGivenReplaceTheInstallationsOwn) {
  // The bare "KOVPATH" drops the deployment's KOVPATH, so the folder argument is the only place to
  // look. The topology name still comes from where that folder lies.
  simtest::Run run = zebstat(d, {"--json", d.requests(kesp2)}, {"KOVPATH"});
  ASSERT_EQ(run.status, 0) << run.err;
  json::Value files = json::parse(run.out)["files"];
  // Only kesp2's two files are listed. Vroll, in the other family's folder, is not.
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
      {{}, {}, 0},                                 // nothing submitted yet
      {{d.scratch("nowhere")}, {}, 3},             // a folder that is not there
      {{}, {"KOVPATH"}, 3},                        // nowhere to look
      {{}, {"KOVPATH="}, 3},                       // empty
      {{}, {"KOVPATH=" + d.bin()}, 3},             // the bin folder: no topology below it
      {{}, {"KOVPATH=" + d.scratch("nokov")}, 3},  // not there at all
      {{"--stale"}, {}, 2},                        // hours missing
      {{"--stale", "soon"}, {}, 2},                // not a number
      {{"--stale", "inf"}, {}, 2},
      {{"--stale", "1e30"}, {}, 2},
      {{"--stale", "-1"}, {}, 2},
      {{"--stale", "nan"}, {}, 2},
      {{"--stale", "876001"}, {}, 2},  // more than a hundred years
      {{"--state", "sleeping"}, {}, 2},
      {{"--sort", "size"}, {}, 2},
      {{"--topology"}, {}, 2},
      {{"--bogus"}, {}, 2},  // unknown option
      {{"--help"}, {}, 0},
      {{"-h"}, {}, 0},
  };
  for (const Case& c : cases) {
    simtest::Run run = zebstat(d, c.args, c.environment);
    // The trace text names the first and last argument and the environment change, whichever are
    // present.
    const std::string what = (c.args.empty() ? std::string() : c.args[0] + " " + c.args.back()) +
                             (c.environment.empty() ? std::string() : " " + c.environment[0]);
    EXPECT_EQ(run.status, c.status) << what << "\n" << run.out << run.err;
    // A usage or access error prints nothing on standard output and says why on standard error.
    if (c.status >= 2) {
      EXPECT_EQ(run.out, "") << what;
      EXPECT_NE(run.err, "") << what << ": an error is said on standard error";
    }
  }
  // With nothing submitted, the JSON still has a files array, and it is empty.
  simtest::Run empty = zebstat(d, {"--json"});
  EXPECT_EQ(json::parse(empty.out)["files"].items.size(), 0u);
}

// Where a run died: killed between the agent's answer and the rename (the
// line has the agent's number, the name the old one), killed while a
// synchronous command ran, and a termination run killed after it had handed
// the next request to the agent.
TEST_F(Installation, FilesLeftByARunThatDiedAreStuckAndStaleListsThemAll) {
  // Each copy below starts from Vroll's text, which has one done, one wait at 41 and two null
  // lines.
  const std::string text = d.read(varnu, waiting);
  const std::string folder = d.requests(varnu);
  // The name says none#0 while the copied waiting line carries 41, so Vkill expects
  // number_mismatch.
  d.write(folder + "/Vkill#none#0#parsing", text);
  // Vsync's wait pair carries 0, the same as its name's 0, so no mismatch is expected. Vterm's
  // carries 57 against the name's 41.
  d.write(folder + "/Vsync#none#0#parsing",
          withStates(text, {{"done", "0"}, {"wait", "0"}, {"null", "0"}, {"null", "0"}}));
  d.write(folder + "/Vterm#VSRV01#41#send",
          withStates(text, {{"done", "0"}, {"done", "41"}, {"wait", "57"}, {"null", "0"}}));

  simtest::Run run = zebstat(d, {"--stale", "100", "--json"});
  EXPECT_EQ(run.status, 1) << run.err;
  const json::Value doc = json::parse(run.out);
  struct Expected {
    const char* base;
    bool mismatch;
  };
  const Expected expected[] = {{"Vkill", true}, {"Vsync", false}, {"Vterm", true}};
  // --stale 100 lists the stuck files whatever their age, while the fresh waiting Vroll is left
  // out.
  ASSERT_EQ(doc["files"].items.size(), 3u) << run.out << "\nthe waiting Vroll is younger than 100 hours";
  for (size_t i = 0; i < 3; ++i) {
    const json::Value& f = doc["files"][i];
    EXPECT_EQ(f["base"].text, expected[i].base);
    EXPECT_EQ(f["state"].text, "stuck") << expected[i].base;
    EXPECT_EQ(f["number_mismatch"].boolean, expected[i].mismatch) << expected[i].base;
  }
  std::vector<std::string> kinds;
  for (const json::Value& p : doc["problems"].items) kinds.push_back(p["kind"].text);
  // Problems come file by file in name order, with stuck before number_mismatch. That gives Vkill
  // two entries, Vsync one and Vterm two.
  EXPECT_EQ(kinds, (std::vector<std::string>{"stuck", "number_mismatch", "stuck", "stuck", "number_mismatch"}));

  simtest::Run table = zebstat(d, {"--stale", "100"});
  EXPECT_EQ(table.status, 1);
  const std::vector<std::string> lines = outputLines(table.out);
  ASSERT_GE(lines.size(), 4u) << table.out;
  // Word 5 is STATE and word 12 the first word of the FLAG column.
  EXPECT_EQ(words(lines[1])[5], "stuck") << lines[1];
  EXPECT_EQ(words(lines[1])[12], "number") << lines[1];
  EXPECT_NE(table.out.find("name's number differs"), std::string::npos) << table.out;

  simtest::Run detail = zebstat(d, {folder + "/Vterm#VSRV01#41#send"});
  EXPECT_EQ(detail.status, 1);
  // The detail view names both numbers that disagree.
  EXPECT_NE(detail.out.find("the name carries 41, the waiting request 57"), std::string::npos) << detail.out;

  // The same file while a run holds it is that run's business.
  const std::string pidFile = d.scratch("holder.pid");
  pid_t holder = simtest::start({holdProgram(), "--lock", folder + "/Vkill#none#0#parsing", pidFile},
                                d.scratch("holder.out"), d.environment());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(simtest::eventually([&] { return exists(pidFile); }, 30)) << "the holder never got its lock";
  // Once a run holds Vkill it counts as running, not stuck, and it is the only file that --state
  // running selects.
  simtest::Run held = zebstat(d, {"--json", "--state", "running"});
  ::kill(holder, SIGKILL);
  simtest::finish(holder);
  ASSERT_EQ(json::parse(held.out)["files"].items.size(), 1u) << held.out;
  EXPECT_EQ(json::parse(held.out)["files"][0]["base"].text, "Vkill");
}

// Data files hold the agent password; one that no unfinished request file
// (or GUI file waiting for its submission) owns is left over.
TEST_F(Installation, OrphansAreDataFilesThatNoUnfinishedFileOwns) {
  struct Case {
    const Family* family;
    const char* name;
    bool orphan;
  };
  // Among the Kroll cases, the .77.tmp and .x.tmp data files are orphans just like Kroll's own
  // data file, because Kroll is ready. Vroll.4242.tmp is kept because Vroll still waits.
  const Case cases[] = {
      {&varnu, "Vroll", false},           // its file waits for the agent
      {&varnu, "Vroll.4242.tmp", false},  // a killed save of it
      {&varnu, "Vnext", false},           // the GUI's file Vnext is there, not yet submitted
      {&varnu, "Vgone", true},            // nothing of that name
      {&kesp2, "Kroll", true},            // its file is ready: a run killed before it deleted this
      {&kesp2, "Kroll.77.tmp", true},    {&kesp2, "Kroll.x.tmp", true},
  };
  // Vnext is written before the data files, so that its not-yet-submitted GUI file exists when
  // ownership is judged.
  d.write(d.requests(varnu) + "/Vnext", "install-varnu editor-2.1 WKS017\r\n");
  std::vector<std::string> orphans;
  for (const Case& c : cases) {
    // Each data file holds an [env] section with a password line.
    d.write(d.dataFile(*c.family, c.name), "[env]\r\nWYVPASS=secret\r\n");
    if (c.orphan) orphans.push_back(d.dataFile(*c.family, c.name));
  }
  std::sort(orphans.begin(), orphans.end());

  // --no-headers leaves only rows, so every line ends in a data file's path. Sorting both lists
  // makes the check independent of output order.
  simtest::Run listed = zebstat(d, {"--orphans", "--no-headers"});
  EXPECT_EQ(listed.status, 1) << listed.err;
  std::vector<std::string> paths;
  for (const std::string& line : outputLines(listed.out)) paths.push_back(words(line).back());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, orphans) << listed.out;

  simtest::Run plain = zebstat(d, {});
  EXPECT_EQ(plain.status, 1);
  // The plain table summarises the four orphans in one line and sets status 1.
  EXPECT_NE(plain.out.find("4 orphaned data file(s) in temp/"), std::string::npos) << plain.out;

  std::vector<std::string> reported;
  const json::Value doc = json::parse(zebstat(d, {"--json"}).out);
  // The ready and failed files raise no problem here, so every problem must be an orphan, one per
  // expected path.
  for (const json::Value& p : doc["problems"].items) {
    EXPECT_EQ(p["kind"].text, "orphan");
    reported.push_back(p["path"].text);
  }
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, orphans);
}

// Every byte a program prints is either text or an escape: no control
// character and nothing that is not UTF-8 reaches the terminal.
void expectSafeText(const std::string& text, const std::string& what) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // C0 controls other than '\n', and DEL, must not appear raw.
    ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7f) << what << ": byte " << int(c) << " at " << i;
    // U+0080 to U+009F are the C1 controls. Their UTF-8 form is 0xc2 followed by 0x80 to 0x9f.
    ASSERT_FALSE(c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9f)
        << what << ": a C1 control at " << i;
    // The lead byte decides the length. Bytes 0x80 to 0xbf, which are continuation bytes, and the
    // overlong leads 0xc0 and 0xc1 give 0, which is rejected. For é = c3 a9 the length is 2, and
    // a9 & 0xc0 == 0x80 passes.
    size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    ASSERT_NE(length, 0u) << what << ": no UTF-8 at " << i;
    for (size_t k = 1; k < length; ++k)
      ASSERT_EQ(static_cast<unsigned char>(text[i + k]) & 0xc0, 0x80) << what << ": no UTF-8 at " << i;
    i += length - 1;
  }
}

// A request file that cannot be read still owns its data file: its name
// says it is unfinished, and removing the data file would lose the
// credentials of its next run.
TEST_F(Installation, AnUnreadableUnfinishedFileStillOwnsItsDataFile) {
  // Root can read a file without permissions, so the test would not see an unreadable file.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  d.write(d.dataFile(varnu, "Vroll"), "[env]\r\nWYVPASS=secret\r\n");
  std::filesystem::permissions(waitingPath(), std::filesystem::perms::none);
  simtest::Run run = zebstat(d, {"--orphans", "--json"});
  // The permissions are restored before any assertion, so an early return cannot leave the file
  // unreadable for cleanup.
  std::filesystem::permissions(waitingPath(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(run.status, 3) << "the file itself could not be read";
  const json::Value doc = json::parse(run.out);
  std::vector<std::string> kinds;
  for (const json::Value& p : doc["problems"].items) kinds.push_back(p["kind"].text);
  // The only problem is the unreadable file. Vroll's data file is not reported as an orphan, even
  // with --orphans.
  EXPECT_EQ(kinds, std::vector<std::string>{"unreadable"}) << run.out;
}

TEST_F(Installation, NamesAndLinesThatWouldDriveTheTerminalAreShownEscaped) {
  // Sets the window title, clears the screen, forges a row, and bytes that
  // are no UTF-8 or a C1 control.
  const std::string name = "V\x1b]0;owned\x07\nvdom_vsrv01  Vfake#VSRV01#41#send";
  const std::string line = "V Q N wait 41    send pkg\x1b[2J\xff\xc2\x9b\x7fx WKS017";
  // Vroll's row still carries the plain waiting line, while this file's row must show its control
  // bytes as visible escapes.
  d.write(d.requests(varnu) + "/" + name, line + "\r\n");

  simtest::Run table = zebstat(d, {});
  EXPECT_EQ(table.status, 0) << table.err;
  expectSafeText(table.out, "table");
  // Header, four rows and the summary make six lines. The line feed in the name is printed as \n,
  // so it adds no row.
  EXPECT_EQ(outputLines(table.out).size(), 6u) << table.out << "\na line feed in a name forges no row";
  EXPECT_NE(table.out.find("V\\x1b]0;owned\\x07\\nvdom_vsrv01"), std::string::npos) << table.out;
  // ESC, 0xff, the C1 pair c2 9b and DEL each become a \x escape of their byte. The plain 'x'
  // after them stays as it is.
  EXPECT_NE(table.out.find("pkg\\x1b[2J\\xff\\xc2\\x9b\\x7fx WKS017"), std::string::npos) << table.out;
  // é is text, not an escape.
  d.write(d.requests(varnu) + "/Vcaf\xc3\xa9#VSRV01#41#send", line + "\r\n");
  // A valid two-byte character passes through unescaped.
  EXPECT_NE(zebstat(d, {}).out.find("Vcaf\xc3\xa9 "), std::string::npos);

  simtest::Run detail = zebstat(d, {d.requests(varnu) + "/" + name});
  expectSafeText(detail.out, "detail");
  EXPECT_NE(detail.out.find("pkg\\x1b[2J"), std::string::npos) << detail.out;

  simtest::Run asJson = zebstat(d, {"--json"});
  expectSafeText(asJson.out, "json");
  const json::Value files = json::parse(asJson.out)["files"];
  bool found = false;
  for (const json::Value& f : files.items) {
    // JSON carries the same escaped text as the table, so after parsing the base still contains
    // literal backslash sequences.
    if (f["base"].text != "V\\x1b]0;owned\\x07\\nvdom_vsrv01  Vfake") continue;
    found = true;
    EXPECT_EQ(f["waiting_request"]["parameters"].text, "pkg\\x1b[2J\\xff\\xc2\\x9b\\x7fx WKS017");
  }
  EXPECT_TRUE(found) << asJson.out;
}

TEST_F(Installation, ARequestLineLongerThanZebReadsIsShownCut) {
  // 200000 'x' characters make one request line far longer than any display.
  const std::string parameters(200000, 'x');
  const std::string name = "Vlong#VSRV01#43#send";
  d.write(d.requests(varnu) + "/" + name,
          "V Q N wait 43    send " + parameters + "\r\nV Q N null 0     inst editor-2.1 force WKS017\r\n");
  // "V Q N wait 43    send " is 22 bytes, so the mark reports 200022. The length counts the line
  // without its CRLF.
  const std::string mark = "[... cut, the line has " + std::to_string(22 + parameters.size()) + " bytes]";

  // --topology vdom_vsrv01 keeps only Vroll and Vlong. --no-headers drops the header and summary,
  // which leaves two lines.
  simtest::Run table = zebstat(d, {"--topology", "vdom_vsrv01", "--no-headers"});
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> lines = outputLines(table.out);
  ASSERT_EQ(lines.size(), 2u) << table.out.substr(0, 2000);
  EXPECT_EQ(lines[0].substr(lines[0].size() - mark.size()), mark);
  // The row keeps a short head of the line plus the mark, well under 1200 bytes.
  EXPECT_LT(lines[0].size(), 1200u);

  simtest::Run detail = zebstat(d, {"--json", d.requests(varnu) + "/" + name});
  const json::Value f = json::parse(detail.out)["files"][0];
  ASSERT_EQ(f["requests"].items.size(), 2u);
  EXPECT_TRUE(f["requests"][0]["cut"].boolean);
  EXPECT_EQ(f["requests"][0]["length"].number, 22 + parameters.size());
  EXPECT_LT(f["requests"][0]["parameters"].text.size(), 1024u);
  // The line after the long one is still read as its own request. Its null state shows in the
  // counts.
  EXPECT_EQ(f["requests"][1]["command"].text, "inst");
  EXPECT_EQ(f["counts"]["null"].number, 1);
}

// Request names and folders that cannot be read are named on standard
// error with the reason; the rest is still shown; the status says so.
TEST_F(Installation, WhatCannotBeReadIsNamedAndTheStatusIs3) {
  const std::string link = d.requests(varnu) + "/Vlink#VSRV01#7#send";
  // A dangling symlink as a request name, and a topology whose requests folder is a dangling
  // symlink, give two things that cannot be read.
  std::filesystem::create_symlink(d.scratch("nothing"), link);
  std::filesystem::create_directories(d.kov() + "/topology/broken");
  const std::string requests = d.kov() + "/topology/broken/requests";
  std::filesystem::create_symlink(d.scratch("nothing"), requests);

  for (const Args& args : {Args{}, Args{"--json"}, Args{"--stale", "1"}}) {
    simtest::Run run = zebstat(d, args);
    EXPECT_EQ(run.status, 3) << run.err;
    // The reason printed is the system's message for a missing target.
    EXPECT_NE(run.err.find("cannot read " + link + ": No such file or directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot read " + requests), std::string::npos) << run.err;
  }
  simtest::Run run = zebstat(d, {"--json"});
  // The three readable files are still listed. The first problem is the unreadable one.
  EXPECT_EQ(json::parse(run.out)["files"].items.size(), 3u) << "what can be read is still shown";
  EXPECT_EQ(json::parse(run.out)["problems"][0]["kind"].text, "unreadable");

  simtest::Run kov = zebstat(d, {}, {"KOVPATH=" + d.bin()});
  // A KOVPATH that points at the bin folder gets its own message.
  EXPECT_NE(kov.err.find("KOVPATH names no KOV directory"), std::string::npos) << kov.err;
}

TEST_F(Installation, FiltersAndSortingChooseTheFiles) {
  // The write times make Vroll 3 hours old, Kroll 2 and Kbad 1. That order is the reverse of name
  // order, so sorting by age can be told apart from the default.
  const std::vector<std::pair<std::string, int>> ages = {
      {varnu.topology + std::string("/requests/") + waiting, 3},
      {kesp2.topology + std::string("/requests/Kroll#KSRV01#42#ready"), 2},
      {kesp2.topology + std::string("/requests/Kbad#none#0#failed"), 1}};
  for (const auto& [path, hours] : ages) {
    std::filesystem::last_write_time(d.kov() + "/topology/" + path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  }
  struct Case {
    Args args;
    std::vector<std::string> bases;
  };
  // The default and --sort name both list by base name, while --sort age puts the oldest first. An
  // unknown topology yields an empty list with status 0, and repeated --state options select
  // either state.
  const Case cases[] = {
      {{}, {"Kbad", "Kroll", "Vroll"}},
      {{"--sort", "name"}, {"Kbad", "Kroll", "Vroll"}},
      {{"--sort", "age"}, {"Vroll", "Kroll", "Kbad"}},
      {{"--topology", "ksp2_ksrv01"}, {"Kbad", "Kroll"}},
      {{"--topology", "nothing"}, {}},
      {{"--state", "waiting"}, {"Vroll"}},
      {{"--state", "ready", "--state", "failed"}, {"Kbad", "Kroll"}},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    args.push_back("--json");
    simtest::Run run = zebstat(d, args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> bases;
    const json::Value doc = json::parse(run.out);
    for (const json::Value& f : doc["files"].items) bases.push_back(f["base"].text);
    // c.args[1] is read only when args are present; every non-empty case has at least two.
    EXPECT_EQ(bases, c.bases) << (c.args.empty() ? "" : c.args[0] + " " + c.args[1]);
  }

  simtest::Run bare = zebstat(d, {"--no-headers", "--state", "waiting"});
  // With --no-headers and a single match, the output is just the one row, which starts with its
  // topology.
  ASSERT_EQ(outputLines(bare.out).size(), 1u) << bare.out;
  EXPECT_EQ(words(bare.out)[0], "vdom_vsrv01");
}

// The shape of a JSON value: which members an object has and of what kind,
// each item of an array matching one of the example's items.
void expectShape(const json::Value& got, const json::Value& example, const std::string& where) {
  // Each item of an array must match at least one item of the example, in any order and any
  // number. An empty array therefore always passes.
  if (got.kind == json::Value::Array && example.kind == json::Value::Array) {
    for (size_t i = 0; i < got.items.size(); ++i) {
      bool matched = false;
      for (const json::Value& e : example.items) {
        ::testing::TestPartResultArray failures;
        {
          ::testing::ScopedFakeTestPartResultReporter quiet(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
          expectShape(got.items[i], e, where);
        }
        matched = matched || failures.size() == 0;
      }
      EXPECT_TRUE(matched) << where << "[" << i << "] has a shape that the example does not show";
    }
    return;
  }
  // For scalars only the kind is compared, never the value. ASSERT returns from this level only,
  // and the caller's recursion goes on.
  ASSERT_EQ(got.kind, example.kind) << where;
  if (got.kind != json::Value::Object) return;
  std::vector<std::string> gotNames, exampleNames;
  for (const auto& m : got.members) gotNames.push_back(m.first);
  for (const auto& m : example.members) exampleNames.push_back(m.first);
  // Objects must have the same member names in the same order as members holds them.
  ASSERT_EQ(gotNames, exampleNames) << where;
  for (const auto& [name, value] : got.members) expectShape(value, example[name], where + "." + name);
}

// Every member name of the documented examples is explained in the manual page.
void expectDocumented(const json::Value& v, const std::string& page) {
  for (const auto& [name, value] : v.members) {
    // \(lq and \(rq are roff's left and right double quotes, so each name must appear quoted in
    // the page.
    EXPECT_NE(page.find("\\(lq" + name + "\\(rq"), std::string::npos) << name << " is not in zebstat(1)";
    expectDocumented(value, page);
  }
  for (const json::Value& item : v.items) expectDocumented(item, page);
}

TEST_F(Installation, JsonHasTheShapeOfTheDocumentedExamples) {
  const std::string text = d.read(varnu, waiting);
  // A stuck copy and an orphaned data file make the problems array non-empty. An empty array would
  // pass any shape check.
  d.write(d.requests(varnu) + "/Vkill#none#0#parsing", text);
  d.write(d.dataFile(kesp2, "Kroll"), "[env]\r\n");
  const std::string page = TempDir::read(std::string(ZEB_SOURCE_DIR) + "/docs/man/zebstat.1");
  struct Case {
    Args args;
    const char* example;
  };
  // The listing forms share one example document, and the single-file form has its own.
  const Case cases[] = {
      {{"--json"}, "zebstat.json"},
      {{"--json", "--stale", "1"}, "zebstat.json"},
      {{"--json", "--orphans"}, "zebstat.json"},
      {{"--json", waitingPath()}, "zebstat-file.json"},
  };
  for (const Case& c : cases) {
    const json::Value example =
        json::parse(TempDir::read(std::string(ZEB_SOURCE_DIR) + "/docs/examples/" + c.example));
    simtest::Run run = zebstat(d, c.args);
    EXPECT_LE(run.status, 1) << run.err;
    // Mismatches are reported under the last argument. Status 1 is allowed because the prepared
    // problems set it.
    expectShape(json::parse(run.out), example, c.args.back());
    expectDocumented(example, page);
  }
}

// Standard output that cannot be written is an error, not silence.
TEST(Zebstat, AFailedWriteToStandardOutputGivesStatus1) {
  E2E_LINUX_ONLY("zebstat is the POSIX operator's tool");
  Deployment d;
  for (const Args& args : {Args{"--help"}, Args{}, Args{"--json"}}) {
    // The shell starts zebstat as $0 with the options as "$@", and standard output goes to
    // /dev/full, where every write fails.
    Args argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", zebstatProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    simtest::Run run = simtest::run(argv, d.environment());
    // Status 1 and a message on standard error hold even for --help.
    EXPECT_EQ(run.status, 1) << (args.empty() ? "" : args[0]);
    EXPECT_NE(run.err.find("cannot write to standard output"), std::string::npos) << run.err;
  }
}

TEST(Zebstat, VersionIsZebsVersion) {
  E2E_LINUX_ONLY("zebstat is the POSIX operator's tool");
  Deployment d;
  const std::string zebVersion = d.zeb({"--version"}).out;
  ASSERT_EQ(zebVersion.rfind("zeb ", 0), 0u) << zebVersion;
  // The first four bytes "zeb " are replaced, so "zeb X\r\n" becomes "zebstat X\r\n".
  std::string expected = "zebstat " + zebVersion.substr(4);
  // A '\r' just before the final byte is removed, because zebstat's own version line must end in
  // '\n' alone.
  if (expected.size() >= 2 && expected[expected.size() - 2] == '\r') expected.erase(expected.size() - 2, 1);
  for (const char* option : {"--version", "-V"}) {
    simtest::Run run = zebstat(d, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected) << option;
  }
}

}  // namespace
}  // namespace e2e
