// SPDX-License-Identifier: Apache-2.0
// zeb_killtest: kills zeb with SIGKILL at seeded moments and checks after
// every kill that what zeb leaves on disk is whole.
//
// Each case lays out a fresh KOV tree and submits a GUI file of 200 or more
// local requests, some failing, some with skip and quit actions. In half of
// the cases the file holds an asynchronous Kesp2 install among them: the
// submission ends waiting and a termination run carries on with the rest.
// One run of each case is killed: either by the driver a seeded time after
// it started, or by a program that one request runs (killer.cpp), a seeded
// time after that request's program ended. After the kill it checks:
//   - the request file has its length and every line is as written but for
//     the state and number fields of request lines, which hold known words;
//   - the requests before the killed one have their final states, those
//     after it are as they were before the run, and the killed one is
//     "wait" or already final;
//   - every line of the trace files and of the message log is whole: a time
//     stamp, then text, then CR LF;
//   - the request data file, into which the submission saves the agent user
//     and password, holds its old content or the whole new one; it is gone
//     only with a finished request file.
// A case whose run ended before its kill is checked the same way.
//
// Usage: zeb_killtest [--kills N] [--seed S] [--case C] [--keep]
//   --kills N  number of cases (default 200)
//   --seed S   first seed (default: taken from the clock and printed)
//   --case C   run the one case C (a case seed that a failure printed)
//   --keep     keep every case's folder, not only the failing ones
// Exit status 0 when every case passed.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/zebruns.h"

namespace {

namespace fs = std::filesystem;
using zebruns::checkLogLines;
using zebruns::readFile;
using zebruns::Verdict;
using zebruns::writeFile;

const std::string binaryDir = ZEB_BINARY_DIR;
const std::string zebProgram = binaryDir + "/zeb";
const std::string exitProgram = binaryDir + "/testbin/exitwith";
const std::string killerProgram = binaryDir + "/testbin/killtest_killer";
const std::string rexecProgram = binaryDir + "/sim/bin/qdxrexec.exe";

const char* const server = "KSRV01";
const char* const sequence = "41";
const char* const guiName = "Kkill";

// splitmix64: one 64-bit seed gives the stream of a case, and the seeds of
// the cases follow from the first one.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool percent(int p) { return below(100) < p; }
};

// One request line as the expansion writes it and what becomes of it.
struct Request {
  std::string line;   // as written, without its CR LF
  bool executed;      // an uninterrupted run executes it (not skipped, not after the end)
  std::string final;  // state word and number field after the last run: "done 0    "
};

const std::string asWritten = "null      ";

// The data file as the GUI leaves it, and once the submission's "/U" and
// "/P" are saved in it.
const std::string dataFileBefore = "[env]\r\nKILLTEST = kept\r\n";
const std::string dataFileSaved = "[env]\r\nKILLTEST = kept\r\nWYVUSER = agent\r\nWYVPASS = secret\r\n\r\n";

struct Case {
  uint64_t seed;
  bool async = false;
  int asyncIndex = -1;           // the install request, in an asynchronous case
  bool killTermination = false;  // the killed run is the termination run
  bool killByDriver = false;
  int killRequest = -1;  // whose program kills zeb (killer), when not by the driver
  long delayMicros = 0;
  std::string guiText;
  std::string rules;
  std::vector<Request> requests;
  std::string expanded;  // the request file as the expansion writes it
  std::string description;
};

std::string fixed(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Fills requests[].executed and .final from the actions, as an
// uninterrupted run applies them.
void simulate(Case& c, const std::vector<int>& exitCodes) {
  size_t i = 0;
  while (i < c.requests.size()) {
    Request& r = c.requests[i];
    r.executed = true;
    const bool ok = exitCodes[i] == 0;
    const char action = ok ? r.line[4] : r.line[2];
    const std::string number = static_cast<int>(i) == c.asyncIndex ? sequence : "0";
    int skip = 0;
    if (action == 'Q') {
      r.final = "fail " + fixed(number, 5);
      skip = -1;
    } else {
      r.final = "done " + fixed(number, 5);
      if (action >= '1' && action <= '9') skip = action - '0';
    }
    ++i;
    for (; i < c.requests.size() && skip != 0; ++i, --skip) {
      c.requests[i].executed = false;
      c.requests[i].final = "skip 0    ";
    }
  }
}

Case makeCase(uint64_t seed) {
  Case c;
  c.seed = seed;
  Random random{seed};
  c.async = random.percent(50);
  const int count = 200 + random.below(60);
  if (c.async) c.asyncIndex = 3 + random.below(12);

  std::vector<std::string> sections;
  std::vector<int> exitCodes;
  std::vector<std::string> guiLines;
  for (int i = 0; i < count; ++i) {
    if (i == c.asyncIndex) {
      guiLines.push_back("install viewer-3.0");
      c.requests.push_back({"K Q N null       inst viewer-3.0 force", false, ""});
      exitCodes.push_back(0);
      continue;
    }
    const bool fails = random.percent(15);
    // Nothing before the install may skip it or end the file.
    const bool plain = i < c.asyncIndex;
    char success = 'N';
    if (!plain && random.percent(10)) success = static_cast<char>('1' + random.below(3));
    char failure = 'N';
    if (plain) {
    } else if (fails && random.percent(3)) {
      failure = 'Q';
    } else if (random.percent(40)) {
      failure = static_cast<char>('1' + random.below(3));
    }
    std::string section = std::string("r") + failure + success;
    bool known = false;
    for (const std::string& s : sections) known = known || s == section;
    if (!known) sections.push_back(section);
    const std::string code = fails ? "1" : "0";
    guiLines.push_back(section + " " + exitProgram + " " + code);
    c.requests.push_back(
        {std::string("K ") + failure + " " + success + " null       lrun " + exitProgram + " " + code, false, ""});
    exitCodes.push_back(fails ? 1 : 0);
  }
  simulate(c, exitCodes);

  // Which run dies, and when.
  std::vector<int> candidates;  // requests that the killed run executes
  c.killTermination = c.async && random.percent(70);
  for (int i = 0; i < count; ++i) {
    if (!c.requests[i].executed || i == c.asyncIndex) continue;
    if (c.async && (i > c.asyncIndex) != c.killTermination) continue;
    candidates.push_back(i);
  }
  c.killByDriver = candidates.empty() || random.percent(20);
  if (c.killByDriver) {
    c.delayMicros = random.below(60000);
  } else {
    c.killRequest = candidates[random.below(static_cast<int>(candidates.size()))];
    static const int scales[] = {100, 1000, 5000, 20000};
    c.delayMicros = random.below(scales[random.below(4)]);
    // The killer runs in place of exitwith, with the same exit code.
    Request& r = c.requests[c.killRequest];
    const std::string code = exitCodes[c.killRequest] != 0 ? "1" : "0";
    const std::string arguments = " " + code + " " + std::to_string(c.delayMicros);
    r.line = r.line.substr(0, r.line.find(" lrun ")) + " lrun " + killerProgram + arguments;
    guiLines[c.killRequest] = guiLines[c.killRequest].substr(0, 3) + " " + killerProgram + arguments;
  }

  for (const std::string& line : guiLines) c.guiText += line + "\r\n";
  c.rules = "[install]\r\nK Q N null       inst %0 force\r\n";
  for (const std::string& s : sections) {
    c.rules += "[" + s + "]\r\nK " + s[1] + " " + s[2] + " null       lrun %0 %1 %2\r\n";
  }
  for (size_t i = 0; i < c.requests.size(); ++i) {
    c.expanded += "; " + guiLines[i] + "\r\n" + c.requests[i].line + "\r\n";
  }
  c.description = std::to_string(count) + " requests, " +
                  (c.async ? "install at " + std::to_string(c.asyncIndex) + ", " : std::string()) +
                  "kill in the " + (c.killTermination ? "termination run" : "submission") + " " +
                  (c.killByDriver ? "by the driver" : "after request " + std::to_string(c.killRequest)) + " at " +
                  std::to_string(c.delayMicros) + " us";
  return c;
}

// One case's KOV tree and the runs of zeb in it.
class Deployment {
 public:
  explicit Deployment(const std::string& root) : root_(root) {
    requests_ = root_ + "/kov/topology/ksp2_" + lower(server) + "/requests";
    fs::create_directories(requests_ + "/temp");
    writeFile(root_ + "/kov/bin/zeb.ini",
              "[Options]\r\nKesp2Rexec=" + rexecProgram + "\r\nLockWaitSeconds=5\r\nCallbackWaitSeconds=0\r\n");
    writeFile(root_ + "/agent/sequence", std::string(sequence) + "\n");
    environment_ = zebruns::basicEnvironment();
    environment_.push_back("KOVPATH=" + root_ + "/kov");
    environment_.push_back("KESP2_SIM_STATE=" + root_ + "/agent");
  }

  const std::string& requests() const { return requests_; }
  std::string bin() const { return root_ + "/kov/bin"; }

  // Starts zeb; when killAfterMicros is not negative, kills it that long
  // after the start. Returns its wait status.
  int run(const std::vector<std::string>& arguments, long killAfterMicros) const {
    std::vector<std::string> argv{zebProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = zebruns::start(argv, environment_, root_ + "/zeb.out");
    if (pid < 0) return -1;
    if (killAfterMicros >= 0) {
      ::usleep(static_cast<useconds_t>(killAfterMicros));
      ::kill(pid, SIGKILL);  // still our unreaped child: it cannot be another process
    }
    return zebruns::waitFor(pid);
  }

  std::vector<std::string> requestFiles() const { return zebruns::requestFiles(requests_); }

  static std::string lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  }

 private:
  std::string root_;
  std::string requests_;
  std::vector<std::string> environment_;
};

// The request file's text against the expansion: every byte as written
// but the state and number fields of request lines, which must hold the
// states "before" or "after" the killed run as the order of a run allows.
// before and after hold "state number" (10 characters) per request.
// Returns true when the killed request was left "wait".
bool checkRequestFile(const Case& c, const std::string& text, const std::vector<std::string>& before,
                      const std::vector<std::string>& after, bool finished, Verdict& verdict) {
  if (text.size() != c.expanded.size()) {
    verdict.fault("the request file is " + std::to_string(text.size()) + " bytes long, not " +
                  std::to_string(c.expanded.size()));
    return false;
  }
  std::vector<std::string> states;
  size_t start = 0;
  for (size_t i = 0; i < c.requests.size(); ++i) {
    // The comment line, then the request line: all as written but the
    // request line's state and number.
    const size_t requestStart = c.expanded.find('\n', start) + 1;
    const size_t end = c.expanded.find('\n', requestStart) + 1;
    std::string stored = text.substr(start, end - start);
    std::string written = c.expanded.substr(start, end - start);
    const size_t state = requestStart - start + 6;
    states.push_back(stored.substr(state, 10));
    stored.replace(state, 10, asWritten);
    written.replace(state, 10, asWritten);
    if (stored != written) {
      verdict.fault("the lines of request " + std::to_string(i) + " changed beyond its state: '" +
                    text.substr(start, end - start) + "'");
      return false;
    }
    start = end;
  }
  size_t m = 0;
  while (m < states.size() && states[m] == after[m]) ++m;
  if (m == states.size()) return false;
  if (finished) {
    verdict.fault("request " + std::to_string(m) + " of a finished file reads '" + states[m] + "', not '" +
                  after[m] + "'");
    return false;
  }
  // An install may also hold the agent's number already.
  const bool waiting = states[m] == "wait 0    " ||
                       (static_cast<int>(m) == c.asyncIndex && states[m] == "wait " + fixed(sequence, 5));
  if (!waiting && states[m] != before[m]) {
    verdict.fault("request " + std::to_string(m) + " reads '" + states[m] + "': neither final ('" + after[m] +
                  "'), 'wait' nor as before ('" + before[m] + "')");
    return false;
  }
  if (waiting && !c.requests[m].executed) {
    verdict.fault("request " + std::to_string(m) + " is 'wait' but a run never executes it");
    return false;
  }
  for (size_t i = m + 1; i < states.size(); ++i) {
    if (states[i] != before[i]) {
      verdict.fault("request " + std::to_string(i) + " after the killed one (" + std::to_string(m) + ") reads '" +
                    states[i] + "', not '" + before[i] + "'");
      return false;
    }
  }
  return waiting;
}

std::string finalPhase(const Case& c) {
  for (const Request& r : c.requests) {
    if (r.final.compare(0, 4, "fail") == 0) return "failed";
  }
  return "ready";
}

struct Outcome {
  bool killed = false;
  bool inExpansion = false;  // killed before the GUI's file was gone
  bool waiting = false;      // a request was left "wait" by the kill
  Verdict verdict;
};

// Runs one case in its folder.
Outcome runCase(const Case& c, const std::string& root) {
  Outcome outcome;
  Verdict& verdict = outcome.verdict;
  Deployment d(root);
  writeFile(d.bin() + "/request.rul", c.rules);
  const std::string guiPath = d.requests() + "/" + guiName;
  writeFile(guiPath, c.guiText);
  const std::string dataPath = d.requests() + "/temp/" + guiName;
  writeFile(dataPath, dataFileBefore);

  const size_t n = c.requests.size();
  std::vector<std::string> written(n, asWritten);
  std::vector<std::string> afterSubmission(n), afterAll(n);
  for (size_t i = 0; i < n; ++i) {
    afterAll[i] = c.requests[i].final;
    afterSubmission[i] = afterAll[i];
    if (c.async && static_cast<int>(i) >= c.asyncIndex) afterSubmission[i] = asWritten;
  }
  if (c.async) afterSubmission[c.asyncIndex] = "wait " + fixed(sequence, 5);

  const std::string parsingName = std::string(guiName) + "#none#0#parsing";
  const std::string waitingName = std::string(guiName) + "#" + server + "#" + sequence + "#install";
  const std::string endName = std::string(guiName) + "#" +
                              (c.async ? std::string(server) + "#" + sequence : "none#0") + "#" + finalPhase(c);

  const bool killSubmission = !c.killTermination;
  const long driverKill = c.killByDriver ? c.delayMicros : -1;
  int status = d.run({"/REQUEST", guiPath, "/U", "agent", "/P", "secret"}, killSubmission ? driverKill : -1);
  if (!killSubmission && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    verdict.fault("the submission that was not to be killed ended with wait status " + std::to_string(status));
    return outcome;
  }
  if (c.killTermination) {
    status = d.run({server, "$kesp2$", sequence, "install", "0", "513", "0"}, driverKill);
  }
  outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!outcome.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    verdict.fault("zeb ended with wait status " + std::to_string(status) + " and was not killed");
  }

  // What the killed run found, and what it would have left.
  const std::vector<std::string>& before = c.killTermination ? afterSubmission : written;
  const std::vector<std::string>& after = c.async && !c.killTermination ? afterSubmission : afterAll;
  const std::string startName = c.killTermination ? waitingName : parsingName;
  const std::string doneName = c.async && !c.killTermination ? waitingName : endName;

  std::vector<std::string> files = d.requestFiles();
  const bool guiLeft = fs::exists(guiPath);
  outcome.inExpansion = guiLeft;
  if (guiLeft) {
    // Killed before the expansion was complete: the GUI's file is whole,
    // and no request was run.
    if (readFile(guiPath) != c.guiText) verdict.fault("the GUI's file changed");
    for (const std::string& name : files) {
      const std::string text = readFile(d.requests() + "/" + name);
      if (name != parsingName) {
        verdict.fault("unexpected request file '" + name + "' beside the GUI's file");
      } else if (text.size() == c.expanded.size()) {
        checkRequestFile(c, text, written, written, false, verdict);
      } else if (c.expanded.compare(0, text.size(), text) != 0) {
        verdict.fault("the partly expanded file is not a beginning of the expansion");
      } else if (!text.empty() && text.back() != '\n') {
        verdict.fault("the partly expanded file ends in a torn line");
      }
    }
  } else if (files.size() != 1) {
    std::string list;
    for (const std::string& name : files) list += " '" + name + "'";
    verdict.fault("the request folder holds " + std::to_string(files.size()) + " request files:" + list);
  } else {
    const std::string& name = files[0];
    const std::string text = readFile(d.requests() + "/" + name);
    if (name == doneName) {
      checkRequestFile(c, text, before, after, true, verdict);
    } else if (name == startName && outcome.killed) {
      outcome.waiting = checkRequestFile(c, text, before, after, false, verdict);
    } else {
      verdict.fault("the request file is named '" + name + "'");
    }
  }
  for (const char* log : {"zeblog.txt", "zebtrace1.txt", "zebtrace2.txt"}) {
    checkLogLines(d.bin() + "/" + log, verdict);
  }
  if (fs::exists(dataPath)) {
    const std::string data = readFile(dataPath);
    if (data != dataFileBefore && data != dataFileSaved) verdict.fault("the data file reads '" + data + "'");
  } else if (files.size() != 1 || files[0] != endName) {
    verdict.fault("the data file is gone, but the request file has not finished");
  }
  return outcome;
}

// A tool of the agent that the killed run had started may still be
// writing the agent's state for a moment: the folder is tried again.
void removeCase(const std::string& root) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!ec) return;
    ::usleep(100000);
  }
  std::printf("  (could not remove %s)\n", root.c_str());
}

uint64_t caseSeed(uint64_t first, int index) {
  Random random{first + static_cast<uint64_t>(index)};
  return random.next();
}

int usage() {
  std::fprintf(stderr, "usage: zeb_killtest [--kills N] [--seed S] [--case C] [--keep]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 200;
  uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  bool oneCase = false;
  uint64_t theCase = 0;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keep") {
      keep = true;
    } else if (i + 1 < argc && arg == "--kills") {
      kills = std::atoi(argv[++i]);
    } else if (i + 1 < argc && arg == "--seed") {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && arg == "--case") {
      oneCase = true;
      theCase = std::strtoull(argv[++i], nullptr, 10);
    } else {
      return usage();
    }
  }
  if (!fs::exists(zebProgram) || !fs::exists(killerProgram) || !fs::exists(rexecProgram)) {
    std::fprintf(stderr, "zeb_killtest: build zeb, killtest_killer and the Kesp2 simulators first\n");
    return 2;
  }
  if (oneCase) kills = 1;
  std::printf(oneCase ? "zeb_killtest: case %llu\n" : "zeb_killtest: seed %llu, %d cases\n",
              static_cast<unsigned long long>(oneCase ? theCase : seed), kills);
  std::fflush(stdout);

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zeb-killtest-XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr) {
    std::perror("zeb_killtest: mkdtemp");
    return 2;
  }
  const std::string scratch = pattern;

  const auto started = std::chrono::steady_clock::now();
  int killed = 0, failed = 0, inExpansion = 0, waiting = 0, termination = 0;
  for (int i = 0; i < kills; ++i) {
    const uint64_t s = oneCase ? theCase : caseSeed(seed, i);
    const Case c = makeCase(s);
    const std::string root = scratch + "/case-" + std::to_string(s);
    const Outcome outcome = runCase(c, root);
    if (outcome.killed) {
      ++killed;
      if (outcome.inExpansion) ++inExpansion;
      if (outcome.waiting) ++waiting;
      if (c.killTermination) ++termination;
    }
    if (!outcome.verdict.ok()) {
      ++failed;
      std::printf("FAIL case %llu (%s):\n", static_cast<unsigned long long>(s), c.description.c_str());
      for (const std::string& f : outcome.verdict.faults) std::printf("  %s\n", f.c_str());
      std::printf("  replay: zeb_killtest --case %llu; files kept in %s\n", static_cast<unsigned long long>(s),
                  root.c_str());
      std::fflush(stdout);
    } else if (!keep) {
      removeCase(root);
    }
    if ((i + 1) % 25 == 0 && i + 1 < kills) {
      std::printf("  %d cases, %d failed\n", i + 1, failed);
      std::fflush(stdout);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "zeb_killtest: %d cases, %d killed (%d in a termination run, %d before the expansion was complete, %d with "
      "a request left \"wait\"), %d finished before their kill, %d failed, %.1f s\n",
      kills, killed, termination, inExpansion, waiting, kills - killed, failed, seconds);
  if (failed == 0 && !keep) removeCase(scratch);
  return failed == 0 ? 0 : 1;
}
