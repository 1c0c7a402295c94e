// SPDX-License-Identifier: Apache-2.0
// zeb_faulttest: runs representative runs of zeb with one system call
// failing at a time and checks after each run that no failure was reported
// as success.
//
// A zeb built with ZEB_FAULTS fails the Nth call of a named service with a
// named error when ZEB_FAULT="service:N:error" is set (rado/platform_fault.h),
// and says so in the file ZEB_FAULT_REPORT. For each scenario, each run of it
// and each service, the test runs the scenario again with N = 1, 2, ... until
// the run makes no Nth call of that service. The scenarios:
//   local    a GUI submission of local requests with a skip and a quit
//            action, with the agent user and password ("/U", "/P");
//   kesp2    a Kesp2 roll-out step: a submission that ends waiting for an
//            install, then the agent's callback that runs the rest;
//   varnu    a Varnu asynchronous install and its callback;
//   hung     a Varnu install whose tool never answers, with
//            ToolTimeoutSeconds=1 (only the stop and spawn services, every
//            fifth call).
// Beside the failing services, the service "stop" asks the run to stop
// (SIGTERM; under Wine the console handler takes a Ctrl-Break) at the Nth
// call of any service, every second call (every call of every service is
// about 2000 runs by itself). On the Linux build each scenario's runs also go
// undisturbed under what a parent can hand down: SIGCHLD ignored (the files
// must be those of an undisturbed run), and file-size and address-space
// limits.
// After each run it checks:
//   - a run that exits 0 with no [E] or [F] message leaves the request file
//     under its final name with the content an undisturbed run leaves;
//   - every request recorded "done" ran, every request that ran is recorded
//     "wait", "done" or "fail", and none ran twice;
//   - the GUI's file is gone only when a request file holds all its lines;
//   - the password is nowhere but in the request data file (and a killed
//     save of it);
//   - every line of the message log and the trace is whole;
//   - a run that did not end with status 0 has a numbered [F] line saying
//     why, and one ended by a signal was stopped (ZEB0046): no abort, no
//     crash, no SIGXFSZ;
//   - no program that a run started outlives it (Linux build);
//   - after a submission that ended 0 without [E] or [F], the later runs'
//     requests get the credentials the submission was given;
//   - in a sanitizer build, no run's output holds a sanitizer's report.
//
// Usage: zeb_faulttest [--scenario NAME] [--service NAME] [--stride K] [--keep]
//                      [--windows FOLDER]
//   --scenario NAME  run only this scenario (local, kesp2, varnu, hung)
//   --service NAME   fail only this service (open, read, write, sync, rename,
//                    remove, lock, spawn, send; stop)
//   --stride K       take every Kth call only (N = 1, 1+K, 1+2K, ...)
//   --keep           keep the folder of every run, not only the failing ones
//   --windows FOLDER drive the zeb.exe, simulators and step program of the
//                    Windows build in FOLDER (built with ZEB_FAULTS) under
//                    Wine; they are given every path in its drive form
//                    ("Z:\tmp\..."), the test reads the files through the
//                    Linux path
// It prints the faults injected, the runs checked and the violations, and
// exits 0 when there were none.

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/zebruns.h"

namespace {

namespace fs = std::filesystem;
using zebruns::checkLogLines;
using zebruns::readFile;
using zebruns::splitLines;
using zebruns::Verdict;
using zebruns::writeFile;

// The build whose programs run: this one, or a Windows build under Wine.
struct Build {
  std::string folder = ZEB_BINARY_DIR;
  bool windows = false;

  std::string program(const std::string& relative) const {
    const bool hasExe = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".exe") == 0;
    return folder + "/" + relative + (windows && !hasExe ? ".exe" : "");
  }
  std::string zeb() const { return program("zeb"); }
  std::string step() const { return program("testbin/faulttest_step"); }
  std::string rexec() const { return program("sim/bin/qdxrexec.exe"); }
  std::string kesp() const { return program("sim/bin/kesp"); }

  // A path as the programs see it: "/a/b" is "Z:\a\b" under Wine.
  std::string hostPath(const std::string& path) const {
    if (!windows) return path;
    std::string host = "Z:" + path;
    for (char& c : host) {
      if (c == '/') c = '\\';
    }
    return host;
  }
};

Build build;

// Wine's loader, found on PATH (posix_spawn takes a path).
const std::string& wine() {
  static const std::string found = [] {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/wine";
      if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return std::string("/usr/bin/wine");
  }();
  return found;
}

const char* const password = "pw-4711-secret";

struct Service {
  const char* name;
  const char* error;
  long stride = 1;  // multiplies the stride given
};

const Service services[] = {{"open", "EACCES"},  {"read", "EIO"},     {"write", "ENOSPC"}, {"sync", "EIO"},
                            {"rename", "EBUSY"}, {"remove", "EBUSY"}, {"lock", "EBUSY"},   {"spawn", "ENOENT"},
                            {"send", "EACCES"},  {"stop", "SIGTERM"}};

// One run of zeb in a scenario: its arguments.
struct Run {
  std::vector<std::string> arguments;
};

struct Scenario {
  const char* name;
  const char* family;  // the topology folder below KOV/topology
  std::string guiName;
  std::string guiText;
  std::string rules;
  std::vector<Run> runs;
  std::string settings = "";            // more lines of zeb.ini
  bool hangs = false;                   // the Varnu tool never answers
  std::set<std::string> services = {};  // the services to fail; empty: all
  long stride = 1;                      // multiplies the stride given
};

// The scenarios; "MARKS" in a rule stands for the marks file's path.
std::vector<Scenario> scenarios() {
  std::vector<Scenario> all;
  {
    Scenario s{"local", "vdom_vsrv01", "Vlocal", "", "", {}};
    // s2 fails and skips s3; s5 fails and quits; s6 never runs.
    s.rules =
        "[ok]\r\nV N N null       lrun %0 %1 %2 0\r\n"
        "[skip]\r\nV 1 N null       lrun %0 %1 %2 1\r\n"
        "[quit]\r\nV Q N null       lrun %0 %1 %2 1\r\n";
    for (const char* line : {"ok s1", "skip s2", "ok s3", "ok s4", "quit s5", "ok s6"}) {
      std::string word(line, std::strchr(line, ' '));
      s.guiText +=
          word + " " + build.hostPath(build.step()) + " MARKS " + std::string(std::strchr(line, ' ') + 1) + "\r\n";
    }
    s.runs.push_back(Run{{"/REQUEST", "GUI", "/U", "agent", "/P", password}});
    all.push_back(s);
  }
  {
    Scenario s{"kesp2", "ksp2_ksrv01", "Kroll", "", "", {}};
    s.rules =
        "[ok]\r\nK N N null       lrun %0 %1 %2 0\r\n"
        "[install]\r\nK Q N null       inst %0 force\r\n";
    s.guiText = "ok " + build.hostPath(build.step()) + " MARKS k1\r\ninstall viewer-3.0\r\nok " +
                build.hostPath(build.step()) + " MARKS k2\r\n";
    s.runs.push_back(Run{{"/REQUEST", "GUI", "/U", "agent", "/P", password}});
    s.runs.push_back(Run{{"KSRV01", "$kesp2$", "41", "install", "0", "513", "0"}});
    all.push_back(s);
  }
  {
    Scenario s{"varnu", "vdom_vsrv01", "Vroll", "", "", {}};
    s.rules =
        "[ok]\r\nV N N null       lrun %0 %1 %2 0\r\n"
        "[install]\r\nV Q N null       inst %0 force %1\r\n";
    s.guiText = "install editor-2.1 WKS017\r\nok " + build.hostPath(build.step()) + " MARKS v1\r\n";
    s.runs.push_back(Run{{"/REQUEST", "GUI", "/U", "agent", "/P", password}});
    s.runs.push_back(Run{{"VSRV01", "WKS017", "41", "x", "0", "513", "0"}});
    all.push_back(s);
  }
  {
    Scenario s{"hung", "vdom_vsrv01", "Vhung", "", "", {}};
    s.rules = "[install]\r\nV Q N null       inst %0 force %1\r\n";
    s.guiText = "install editor-2.1 WKS017\r\n";
    s.runs.push_back(Run{{"/REQUEST", "GUI", "/U", "agent", "/P", password}});
    s.settings = "ToolTimeoutSeconds=1\r\n";
    s.hangs = true;
    s.services = {"stop", "spawn"};
    s.stride = 5;
    all.push_back(s);
  }
  return all;
}

// What a parent may hand down to a run: a wrapper that starts zeb so. (No
// file-size limit of 0: the run could not write the line that says why it
// failed.)
struct Inheritance {
  const char* name;
  std::vector<std::string> wrapper;
  bool sameAsUndisturbed;  // the run must leave what an undisturbed one leaves
  bool sizeLimited;        // a log's last line may be cut by the limit
};

const Inheritance inheritances[] = {
    {"SIGCHLD ignored", {"/usr/bin/env", "--ignore-signal=CHLD"}, true, false},
    {"file size 4096", {"/usr/bin/prlimit", "--fsize=4096"}, false, true},
    {"file size 16384", {"/usr/bin/prlimit", "--fsize=16384"}, false, true},
    {"file size 65536", {"/usr/bin/prlimit", "--fsize=65536"}, false, true},
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves far more address space than any of these.
    {"address space 24 MiB", {"/usr/bin/prlimit", "--as=25165824"}, false, false},
    {"address space 32 MiB", {"/usr/bin/prlimit", "--as=33554432"}, false, false},
    {"address space 48 MiB", {"/usr/bin/prlimit", "--as=50331648"}, false, false},
#endif
};

// One scenario's KOV tree, agents' states and runs of zeb.
class Deployment {
 public:
  Deployment(const std::string& root, const Scenario& s) : root_(root), scenario_(s) {
    requests_ = root_ + "/kov/topology/" + s.family + "/requests";
    fs::create_directories(requests_ + "/temp");
    writeFile(root_ + "/kov/bin/zeb.ini",
              "[Options]\r\nKesp2Rexec=" + build.hostPath(build.rexec()) +
                  "\r\nVarnuName=" + build.hostPath(s.hangs ? build.step() : build.kesp()) +
                  "\r\nGuiInetName=127.0.0.1\r\nGuiInetPort=9\r\nLockWaitSeconds=1"
                  "\r\nCallbackWaitSeconds=0\r\n" +
                  s.settings);
    writeFile(root_ + "/kov/bin/request.rul", s.rules);
    for (const char* agent : {"kesp2", "varnu"}) writeFile(root_ + "/" + agent + "/sequence", "41\n");
    std::string gui = s.guiText;
    for (size_t at = gui.find("MARKS"); at != std::string::npos; at = gui.find("MARKS", at)) {
      gui.replace(at, 5, build.hostPath(marks()));
    }
    writeFile(guiPath(), gui);
    environment_ = zebruns::basicEnvironment();
    environment_.push_back("KOVPATH=" + build.hostPath(root_ + "/kov"));
    environment_.push_back("KESP2_SIM_STATE=" + build.hostPath(root_ + "/kesp2"));
    environment_.push_back("VARNU_SIM_STATE=" + build.hostPath(root_ + "/varnu"));
    if (s.hangs) environment_.push_back("FAULTTEST_HANG=" + build.hostPath(hung()));
    if (build.windows) {
      for (const char* name : {"WINEPREFIX", "WINESERVER", "WINELOADER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr) environment_.push_back(std::string(name) + "=" + value);
      }
      environment_.push_back("WINEDEBUG=-all");
      environment_.push_back("WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d");
    }
  }

  const std::string& requests() const { return requests_; }
  std::string bin() const { return root_ + "/kov/bin"; }
  std::string marks() const { return root_ + "/marks"; }
  std::string guiPath() const { return requests_ + "/" + scenario_.guiName; }
  std::string report() const { return root_ + "/fault.report"; }
  std::string output() const { return root_ + "/zeb.out"; }
  std::string dataFile() const { return requests_ + "/temp/" + scenario_.guiName; }
  std::string hung() const { return root_ + "/hung.pids"; }
  const std::string& root() const { return root_; }

  // Runs zeb, with the fault when one is given ("" for none), started
  // through the wrapper when one is given; its exit status, or 256 + N when
  // signal N ended it.
  int run(const Run& r, const std::string& fault, const std::vector<std::string>& wrapper = {}) const {
    std::vector<std::string> argv{build.zeb()};
    if (build.windows) argv.insert(argv.begin(), wine());
    argv.insert(argv.begin(), wrapper.begin(), wrapper.end());
    for (const std::string& a : r.arguments) argv.push_back(a == "GUI" ? build.hostPath(guiPath()) : a);
    std::vector<std::string> env = environment_;
    if (!fault.empty()) {
      env.push_back("ZEB_FAULT=" + fault);
      env.push_back("ZEB_FAULT_REPORT=" + build.hostPath(report()));
    }
    const pid_t pid = zebruns::start(argv, env, output());
    if (pid < 0) return -1;
    const int status = zebruns::waitFor(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
  }

  std::vector<std::string> requestFiles() const { return zebruns::requestFiles(requests_); }

 private:
  std::string root_;
  const Scenario& scenario_;
  std::string requests_;
  std::vector<std::string> environment_;
};

// What an undisturbed run leaves: the request files, by name, and their text.
using Snapshot = std::map<std::string, std::string>;

// Each run has a folder of its own: its path is written "<root>" here, so
// that the files of two runs compare.
Snapshot snapshot(const Deployment& d) {
  Snapshot files;
  for (const std::string& name : d.requestFiles()) {
    std::string text = readFile(d.requests() + "/" + name);
    const std::string root = build.hostPath(d.root());
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
      text.replace(at, root.size(), "<root>");
    }
    files[name] = text;
  }
  return files;
}

// A request line's text with its state and number fields blanked.
std::string masked(std::string line) {
  if (line.size() > 16 && line[0] != ';') line.replace(6, 10, "          ");
  return line;
}

// The request's id ("s1") in an "lrun" line of the step program, or "".
std::string stepId(const std::string& line) {
  size_t at = line.find("faulttest_step");
  if (at == std::string::npos) return "";
  at = line.find(' ', at);
  if (at == std::string::npos) return "";
  const size_t marks = line.find(' ', at) + 1;
  const size_t id = line.find(' ', marks) + 1;
  return line.substr(id, line.find(' ', id) - id);
}

// Whether the text holds a numbered fatal line ("ZEB0046 [F] ...").
bool hasNumberedFatal(const std::string& text) {
  for (size_t at = text.find(" [F] "); at != std::string::npos; at = text.find(" [F] ", at + 1)) {
    if (at >= 7 && text.compare(at - 7, 3, "ZEB") == 0) return true;
  }
  return false;
}

// What a file of /proc holds, or "" once its process has gone (a read of a
// process that ends meanwhile fails, which a stream would throw for).
std::string readProc(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The processes (Linux) whose command line or environment names the folder:
// the programs a run of that deployment started. Zombies have ended.
std::vector<std::string> programsOf(const std::string& root) {
  std::vector<std::string> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const struct dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stol(pid) == ::getpid()) continue;
    const std::string stat = readProc("/proc/" + pid + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    std::string cmdline = readProc("/proc/" + pid + "/cmdline");
    const std::string environment = readProc("/proc/" + pid + "/environ");
    if (cmdline.find(root) == std::string::npos && environment.find(root) == std::string::npos) continue;
    for (char& c : cmdline) {
      if (c == 0) c = ' ';
    }
    found.push_back(pid + " " + cmdline);
  }
  ::closedir(proc);
  return found;
}

// The credentials each request of the step program was given, by request:
// "USER PASSWORD".
std::map<std::string, std::string> stepCredentials(const Deployment& d) {
  std::map<std::string, std::string> given;
  for (const std::string& line : splitLines(readFile(d.marks() + ".env"))) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    given[line.substr(0, blank)] = line.substr(blank + 1, line.size() - blank - 2);
  }
  return given;
}

// The checks after one run. logBefore: the message log's size before it;
// stopped: whether the run was asked to stop.
void check(const Deployment& d, const Scenario& s, int status, size_t logBefore, const Snapshot& expected,
           const std::string& expansion, bool stopped, Verdict& verdict, bool sizeLimited = false) {
  const std::string log = readFile(d.bin() + "/zeblog.txt");
  const std::string thisRun = logBefore <= log.size() ? log.substr(logBefore) : log;
  // A run that could not find its settings writes into the current folder.
  const std::string early = readFile("jlog.out");
  if (status != 0 && !hasNumberedFatal(thisRun) && !hasNumberedFatal(early)) {
    verdict.fault("the run ended with " + std::to_string(status) + " without a numbered [F] line saying why");
  }
  if (status > 255 && !build.windows) {
    if (!stopped || status != 256 + SIGTERM) {
      verdict.fault("zeb was ended by signal " + std::to_string(status - 256));
    } else if (thisRun.find("ZEB0046 [F] The run was stopped by SIGTERM") == std::string::npos) {
      verdict.fault("zeb ended by SIGTERM without ZEB0046");
    }
  }
  if (!build.windows) {
    for (const std::string& program : programsOf(d.root()))
      verdict.fault("a program outlived the run: " + program);
  }
  const bool complained = thisRun.find(" [E] ") != std::string::npos || thisRun.find(" [F] ") != std::string::npos;
  const Snapshot files = snapshot(d);

  if (status == 0 && !complained && files != expected) {
    std::string names;
    for (const auto& f : files) names += " '" + f.first + "'";
    verdict.fault("exit 0 without [E] or [F], but the request files differ from an undisturbed run's:" + names);
  }

  std::multiset<std::string> ran;
  for (const std::string& line : splitLines(readFile(d.marks()))) ran.insert(line.substr(0, line.size() - 1));
  for (const std::string& id : ran) {
    if (ran.count(id) > 1) verdict.fault("request " + id + " ran " + std::to_string(ran.count(id)) + " times");
  }
  std::set<std::string> recorded;
  for (const auto& f : files) {
    for (const std::string& line : splitLines(f.second)) {
      const std::string id = stepId(line);
      if (id.empty() || line.size() < 16 || line[0] == ';') continue;
      const std::string state = line.substr(6, 4);
      if (state == "done" && ran.count(id) == 0) verdict.fault("request " + id + " is \"done\" but never ran");
      if (state == "wait" || state == "done" || state == "fail") recorded.insert(id);
    }
  }
  for (const std::string& id : ran) {
    if (recorded.count(id) == 0) verdict.fault("request " + id + " ran but its file does not record it");
  }

  if (!fs::exists(d.guiPath())) {
    bool whole = false;
    for (const auto& f : files) {
      std::vector<std::string> have = splitLines(f.second);
      std::vector<std::string> want = splitLines(expansion);
      bool same = have.size() == want.size();
      for (size_t i = 0; same && i < have.size(); ++i) same = masked(have[i]) == masked(want[i]);
      whole = whole || same;
    }
    if (!whole) verdict.fault("the GUI's file is gone, but no request file holds all of its lines");
  }

  const std::string data = d.dataFile();
  for (const auto& entry : fs::recursive_directory_iterator(d.root() + "/kov")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    if (path == data || path.compare(0, data.size() + 1, data + ".") == 0) continue;
    if (readFile(path).find(password) != std::string::npos) verdict.fault("the password is in '" + path + "'");
  }
  const std::string output = readFile(d.output());
  if (output.find(password) != std::string::npos) verdict.fault("the password is in zeb's output");
  // In a sanitizer build a failure path that misuses memory is a finding
  // too, whatever the run's exit status.
  for (const char* report : {"Sanitizer", "runtime error:"}) {
    const size_t at = output.find(report);
    if (at != std::string::npos) verdict.fault("the sanitizers report: " + output.substr(at, 200));
  }

  for (const char* name : {"zeblog.txt", "zebtrace1.txt", "zebtrace2.txt"})
    checkLogLines(d.bin() + "/" + name, verdict, sizeLimited);
  (void)s;
}

// After a submission that ended 0 without [E] or [F]: the later runs go
// undisturbed, and every request of theirs must get the submission's
// credentials.
void checkLaterRuns(const Deployment& d, const Scenario& s, size_t target, Verdict& verdict) {
  const std::map<std::string, std::string> before = stepCredentials(d);
  for (size_t i = target + 1; i < s.runs.size(); ++i) {
    if (d.run(s.runs[i], "") != 0) return;  // said by its own messages; nothing to compare
  }
  for (const auto& [id, given] : stepCredentials(d)) {
    if (before.count(id) != 0) continue;
    if (given != std::string("agent ") + password) {
      verdict.fault("request " + id + " of a later run ran without the submission's credentials");
    }
  }
}

// A tool of an agent may still be finishing for a moment: tried again.
void removeFolder(const std::string& root) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!ec) return;
    ::usleep(100000);
  }
}

// Prints a run's violations and keeps its folder, or removes the folder of
// a run without any (unless all are kept); how many there were.
long report(const Verdict& verdict, const Scenario& s, size_t target, const std::string& what, int status,
            const std::string& root, bool keep) {
  if (verdict.faults.empty()) {
    if (!keep) removeFolder(root);
    return 0;
  }
  std::printf("VIOLATION %s, run %zu, %s (exit %d):\n", s.name, target + 1, what.c_str(), status);
  for (const std::string& f : verdict.faults) std::printf("  %s\n", f.c_str());
  std::printf("  files kept in %s\n", root.c_str());
  std::fflush(stdout);
  return static_cast<long>(verdict.faults.size());
}

int usage() {
  std::fprintf(
      stderr,
      "usage: zeb_faulttest [--scenario NAME] [--service NAME] [--stride K] [--keep] [--windows FOLDER]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string onlyScenario, onlyService;
  long stride = 1;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keep") {
      keep = true;
    } else if (i + 1 < argc && arg == "--scenario") {
      onlyScenario = argv[++i];
    } else if (i + 1 < argc && arg == "--service") {
      onlyService = argv[++i];
    } else if (i + 1 < argc && arg == "--windows") {
      build.folder = argv[++i];
      build.windows = true;
    } else if (i + 1 < argc && arg == "--stride") {
      stride = std::atol(argv[++i]);
      if (stride < 1) return usage();
    } else {
      return usage();
    }
  }
  for (const std::string& p : {build.zeb(), build.step(), build.rexec(), build.kesp()}) {
    if (!fs::exists(p)) {
      std::fprintf(stderr, "zeb_faulttest: %s is missing: build the test targets of a ZEB_FAULTS build\n",
                   p.c_str());
      return 2;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zeb-faulttest-XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr) {
    std::perror("zeb_faulttest: mkdtemp");
    return 2;
  }
  const std::string scratch = pattern;

  const auto started = std::chrono::steady_clock::now();
  long injected = 0, checked = 0, violations = 0, folders = 0;
  for (const Scenario& s : scenarios()) {
    if (!onlyScenario.empty() && onlyScenario != s.name) continue;
    // An undisturbed run of the scenario: what each run leaves.
    std::vector<Snapshot> expected;
    std::string expansion;
    {
      const std::string root = scratch + "/" + s.name + "-undisturbed";
      Deployment d(root, s);
      for (const Run& r : s.runs) {
        const int status = d.run(r, "");
        if (status != 0) {
          std::printf("zeb_faulttest: the undisturbed %s scenario ended with %d; see %s\n", s.name, status,
                      root.c_str());
          return 1;
        }
        expected.push_back(snapshot(d));
        if (expansion.empty() && !expected.back().empty()) expansion = expected.back().begin()->second;
      }
      if (!keep) removeFolder(root);
    }

    for (size_t target = 0; target < s.runs.size(); ++target) {
      for (const Service& service : services) {
        if (!onlyService.empty() && onlyService != service.name) continue;
        if (!s.services.empty() && s.services.count(service.name) == 0) continue;
        const bool stopping = std::strcmp(service.name, "stop") == 0;
        for (long n = 1;; n += stride * s.stride * service.stride) {
          const std::string fault = std::string(service.name) + ":" + std::to_string(n) + ":" + service.error;
          const std::string root = scratch + "/" + std::to_string(++folders);
          Deployment d(root, s);
          // The runs before the target run go undisturbed.
          bool ready = true;
          for (size_t i = 0; i < target && ready; ++i) ready = d.run(s.runs[i], "") == 0;
          if (!ready) {
            std::printf("zeb_faulttest: an undisturbed run failed; see %s\n", root.c_str());
            return 1;
          }
          const size_t logBefore = readFile(d.bin() + "/zeblog.txt").size();
          std::error_code ignored;
          fs::remove("jlog.out", ignored);
          const int status = d.run(s.runs[target], fault);
          const bool hit = !readFile(d.report()).empty();
          if (!hit) {
            removeFolder(root);
            break;
          }
          ++injected;
          Verdict verdict;
          // The expansion as the undisturbed submission wrote it (states
          // aside): what a request file holding all the GUI's lines holds.
          check(d, s, status, logBefore, expected[target], expansion, stopping, verdict);
          const std::string log = readFile(d.bin() + "/zeblog.txt");
          const std::string thisLog = logBefore <= log.size() ? log.substr(logBefore) : log;
          const bool complained =
              thisLog.find(" [E] ") != std::string::npos || thisLog.find(" [F] ") != std::string::npos;
          if (status == 0 && !complained) checkLaterRuns(d, s, target, verdict);
          ++checked;
          violations += report(verdict, s, target, fault, status, root, keep);
        }
      }
    }
    // What a parent hands down, on the Linux build: each run in turn under
    // each inheritance, the runs before it undisturbed.
    for (size_t target = 0; target < s.runs.size() && !build.windows && onlyService.empty(); ++target) {
      for (const Inheritance& inherited : inheritances) {
        const std::string root = scratch + "/" + std::to_string(++folders);
        Deployment d(root, s);
        for (size_t i = 0; i < target; ++i) (void)d.run(s.runs[i], "");
        const size_t logBefore = readFile(d.bin() + "/zeblog.txt").size();
        std::error_code ignored;
        fs::remove("jlog.out", ignored);
        const int status = d.run(s.runs[target], "", inherited.wrapper);
        Verdict verdict;
        check(d, s, status, logBefore, expected[target], expansion, false, verdict, inherited.sizeLimited);
        if (inherited.sameAsUndisturbed && (status != 0 || snapshot(d) != expected[target])) {
          verdict.fault(std::string("with ") + inherited.name +
                        " the run left other files than an undisturbed one");
        }
        ++checked;
        violations += report(verdict, s, target, inherited.name, status, root, keep);
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("zeb_faulttest: %ld faults injected, %ld runs checked, %ld violations, %.1f s\n", injected, checked,
              violations, seconds);
  if (violations == 0 && !keep) removeFolder(scratch);
  return violations == 0 ? 0 : 1;
}
