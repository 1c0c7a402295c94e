// SPDX-License-Identifier: Apache-2.0
// Measures what zeb costs on top of the programs it runs.
//
// Three ways of running the same trivial program a thousand times are timed,
// each as a process of its own, several times over:
//   - the floor: a minimal program that starts and waits for each with
//     posix_spawn;
//   - a shell loop doing the same;
//   - zeb executing a request file of as many "lrun" requests, submitted the
//     way the GUI submits work (a GUI request file, "/REQUEST"), with its trace
//     and message log written as always.
// The medians, their ratios, zeb's own cost per request and zeb's peak
// resident memory are printed. Besides the wall-clock times, the processor
// time each used (its own and its children's) is shown: on a machine shared
// with other work it moves much less from run to run.
//
// With --cost, zeb's own work is also counted in units that do not move with
// the machine's load: zeb runs request files of N and 2N requests (N set by
// --cost-requests, 100 by default) under callgrind (user-space instructions,
// children not followed) and under strace (system calls of the zeb process
// alone); the difference divided by N is the cost of one request. A run with
// no arguments (notification only) gives the start-up figures.
//
//   zeb_bench [--requests N] [--repetitions R] [--zeb PATH] [--program PATH]
//             [--floor PATH] [--shell PATH] [--keep] [--cost]
//             [--cost-requests N]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

#include "support/spawn.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int requests = 1000;
  int repetitions = 5;
  std::string zeb = ZEB_BENCH_ZEB;
  std::string program = ZEB_BENCH_DIR "/zeb_bench_trivial";
  std::string floor = ZEB_BENCH_DIR "/zeb_bench_floor";
  std::string shell = "/bin/sh";
  bool keep = false;
  bool cost = false;
  int costRequests = 100;
};

struct Timed {
  bool ok = false;
  double seconds = 0;     // wall clock
  double cpuSeconds = 0;  // user and system time of the process and its children
  long maxRssKiB = 0;
};

[[noreturn]] void usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--requests N] [--repetitions R] [--zeb PATH] [--program PATH]\n"
               "          [--floor PATH] [--shell PATH] [--keep] [--cost] [--cost-requests N]\n",
               self);
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(argv[0]);
      return argv[++i];
    };
    if (a == "--requests") {
      o.requests = std::atoi(value().c_str());
    } else if (a == "--repetitions") {
      o.repetitions = std::atoi(value().c_str());
    } else if (a == "--zeb") {
      o.zeb = value();
    } else if (a == "--program") {
      o.program = value();
    } else if (a == "--floor") {
      o.floor = value();
    } else if (a == "--shell") {
      o.shell = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--cost") {
      o.cost = true;
    } else if (a == "--cost-requests") {
      o.costRequests = std::atoi(value().c_str());
    } else {
      usage(argv[0]);
    }
  }
  if (o.requests < 1 || o.repetitions < 1 || o.costRequests < 1) usage(argv[0]);
  return o;
}

// The environment of this process with the variables that would steer a zeb
// run taken out and the given ones added.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
  static const char* const dropped[] = {"KOVPATH", "RQDATAFILE", "WYVUSER", "WYVPASS", "NUMREQ"};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (std::find(std::begin(dropped), std::end(dropped), name) == std::end(dropped)) env.push_back(entry);
  }
  env.insert(env.end(), added.begin(), added.end());
  return env;
}

// Runs a program to its end with its output going to outPath and returns the
// wall-clock time from start to reaping, and its peak resident size (the
// largest of it and the children it waited for).
Timed timeRun(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& outPath) {
  spawn::Outputs outputs;
  outputs.outPath = outPath;
  outputs.errorsWithOutput = true;

  Timed t;
  auto start = std::chrono::steady_clock::now();
  const pid_t pid = spawn::start(argv, env, outputs);
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), std::strerror(errno));
    return t;
  }
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  const int status = spawn::wait(pid, &usage);
  auto end = std::chrono::steady_clock::now();
  t.seconds = std::chrono::duration<double>(end - start).count();
  t.maxRssKiB = usage.ru_maxrss;
  t.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!t.ok) {
    std::fprintf(stderr, "%s ended with status 0x%x (output in %s)\n", argv[0].c_str(), status, outPath.c_str());
  }
  return t;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A KOV tree whose rule file turns the GUI request "bench" into the request
// lines that run the program.
struct Installation {
  std::string kov;
  std::string requests;  // the request directory
  std::string guiFile;   // what the GUI submits
  std::string finished;  // the request file once it is ready
  int count;             // request lines per file

  Installation(const std::string& root, const Options& o, int lines) : count(lines) {
    kov = root + "/kov";
    requests = kov + "/topology/bench/requests";
    guiFile = requests + "/Vbench";
    finished = guiFile + "#none#0#ready";
    fs::create_directories(kov + "/bin");
    fs::create_directories(requests);
    writeFile(kov + "/bin/zeb.ini", "[Options]\r\nTracePath=" + kov + "/bin\r\n");
    std::string program = o.program.find(' ') == std::string::npos ? o.program : "\"" + o.program + "\"";
    std::string rules = "[bench]\r\n";
    for (int i = 0; i < count; ++i) rules += "V Q N null       lrun " + program + "\r\n";
    writeFile(kov + "/bin/request.rul", rules);
  }

  // Submits the request file, runs zeb on it (under the wrapper's command
  // when one is given), checks that every request was done, and clears the
  // request directory for the next run.
  Timed runZeb(const Options& o, const std::string& outPath, const std::vector<std::string>& wrapper = {}) const {
    writeFile(guiFile, "bench\r\n");
    std::vector<std::string> argv = wrapper;
    argv.insert(argv.end(), {o.zeb, "/REQUEST", guiFile});
    Timed t = timeRun(argv, environmentWith({"KOVPATH=" + kov}), outPath);
    if (t.ok) {
      std::string text = readFile(finished);
      int done = 0;
      for (size_t at = text.find("V Q N done "); at != std::string::npos; at = text.find("V Q N done ", at + 1))
        ++done;
      if (done != count) {
        std::fprintf(stderr, "zeb finished %d of %d requests (see %s and %s/bin/zeblog.txt)\n", done, count,
                     finished.c_str(), kov.c_str());
        t.ok = false;
      }
    }
    std::error_code ec;
    fs::remove(finished, ec);
    return t;
  }

  // A run with no arguments: zeb only notifies the GUI.
  Timed runBare(const Options& o, const std::string& outPath, const std::vector<std::string>& wrapper) const {
    std::vector<std::string> argv = wrapper;
    argv.push_back(o.zeb);
    return timeRun(argv, environmentWith({"KOVPATH=" + kov}), outPath);
  }
};

// The full path of a program found through PATH, or empty.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t from = 0; from <= dirs.size();) {
    size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    std::string candidate = (to > from ? dirs.substr(from, to - from) : ".") + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return std::string();
}

// What one zeb run costs in instructions and system calls; -1 when a count
// could not be made.
struct Cost {
  long long instructions = -1;
  long long systemCalls = -1;
};

// The instructions callgrind counted ("summary:" line of its output file).
long long callgrindTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      return std::atoll(line.c_str() + line.find(':') + 1);
  }
  return -1;
}

// The system calls strace wrote, one a line; the lines of signals ("---")
// and of the end of the process ("+++") are no calls.
long long straceCount(const std::string& path) {
  std::ifstream in(path);
  if (!in) return -1;
  std::string line;
  long long calls = 0;
  while (std::getline(in, line)) {
    if (line.rfind("---", 0) != 0 && line.rfind("+++", 0) != 0 && !line.empty()) ++calls;
  }
  return calls;
}

// Counts one zeb run: a request file of the installation's size, or with
// bare set a run with no arguments.
Cost measureCost(const Options& o, const Installation& installation, bool bare, const std::string& valgrind,
                 const std::string& strace, const std::string& outPath, const std::string& scratch) {
  Cost c;
  auto run = [&](const std::vector<std::string>& wrapper) {
    return bare ? installation.runBare(o, outPath, wrapper) : installation.runZeb(o, outPath, wrapper);
  };
  std::string profile = scratch + "/callgrind.out";
  if (run({valgrind, "--tool=callgrind", "--trace-children=no", "--callgrind-out-file=" + profile}).ok) {
    c.instructions = callgrindTotal(profile);
  }
  std::string calls = scratch + "/strace.out";
  if (run({strace, "-o", calls}).ok) c.systemCalls = straceCount(calls);
  return c;
}

// Prints the cost figures: per request as the difference between 2N and N
// requests, and the start-up figures of a run with no arguments.
bool printCost(const Options& o, const std::string& root, const std::string& outPath) {
  std::string valgrind = findProgram("valgrind"), strace = findProgram("strace");
  if (valgrind.empty() || strace.empty()) {
    std::fprintf(stderr, "--cost needs valgrind and strace on PATH\n");
    return false;
  }
  int n = o.costRequests;
  Installation small(root + "/cost1", o, n), large(root + "/cost2", o, 2 * n);
  Cost a = measureCost(o, small, false, valgrind, strace, outPath, root + "/cost1");
  Cost b = measureCost(o, large, false, valgrind, strace, outPath, root + "/cost2");
  Cost bare = measureCost(o, small, true, valgrind, strace, outPath, root + "/cost1");
  bool ok = a.instructions >= 0 && a.systemCalls >= 0 && b.instructions >= 0 && b.systemCalls >= 0 &&
            bare.instructions >= 0 && bare.systemCalls >= 0;
  std::printf(
      "\nzeb's own cost (callgrind: user-space instructions, children not followed;\n"
      "strace: system calls of the zeb process alone)   instructions   system calls\n");
  std::printf("  %5d requests                                %14lld %14lld\n", n, a.instructions, a.systemCalls);
  std::printf("  %5d requests                                %14lld %14lld\n", 2 * n, b.instructions,
              b.systemCalls);
  std::printf("  per request (difference / %d)               %14.0f %14.1f    (targets: 150000, 175)\n", n,
              static_cast<double>(b.instructions - a.instructions) / n,
              static_cast<double>(b.systemCalls - a.systemCalls) / n);
  std::printf("  run with no arguments                         %14lld %14lld    (target: 1000000)\n",
              bare.instructions, bare.systemCalls);
  if (!ok) std::fprintf(stderr, "a counted run failed (see %s)\n", outPath.c_str());
  return ok;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parseOptions(argc, argv);
  for (const std::string* p : {&o.zeb, &o.program, &o.floor, &o.shell}) {
    if (::access(p->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "not an executable program: %s\n", p->c_str());
      return 2;
    }
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zebbench.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string root = pattern;
  const std::string outPath = root + "/output.txt";
  Installation installation(root, o, o.requests);
  const std::string count = std::to_string(o.requests);
  const std::vector<std::string> plainEnv = environmentWith({});

  std::printf("running %d requests, %d repetitions (scratch folder %s)\n", o.requests, o.repetitions,
              root.c_str());
  std::fflush(stdout);
  std::vector<double> floorTimes, shellTimes, zebTimes, floorCpu, shellCpu, zebCpu;
  long zebMaxRss = 0;
  bool ok = true;
  for (int r = 0; r < o.repetitions && ok; ++r) {
    // The three are interleaved so that a change in the machine's load
    // touches all of them alike.
    Timed f = timeRun({o.floor, count, o.program}, plainEnv, outPath);
    Timed s = timeRun({o.shell, "-c", "i=0; while [ \"$i\" -lt \"$1\" ]; do \"$2\" || exit 1; i=$((i+1)); done",
                       "sh", count, o.program},
                      plainEnv, outPath);
    Timed z = installation.runZeb(o, outPath);
    ok = f.ok && s.ok && z.ok;
    floorTimes.push_back(f.seconds);
    shellTimes.push_back(s.seconds);
    zebTimes.push_back(z.seconds);
    floorCpu.push_back(f.cpuSeconds);
    shellCpu.push_back(s.cpuSeconds);
    zebCpu.push_back(z.cpuSeconds);
    zebMaxRss = std::max(zebMaxRss, z.maxRssKiB);
    std::printf("  repetition %d: floor %.3f s, shell %.3f s, zeb %.3f s (wall clock)\n", r + 1, f.seconds,
                s.seconds, z.seconds);
    std::fflush(stdout);
  }
  if (!ok) {
    std::fprintf(stderr, "a run failed; the scratch folder %s is kept\n", root.c_str());
    return 1;
  }

  double floorTime = median(floorTimes), shellTime = median(shellTimes), zebTime = median(zebTimes);
  double floorCpuTime = median(floorCpu), shellCpuTime = median(shellCpu), zebCpuTime = median(zebCpu);
  std::printf("\nmedians of %d repetitions, %d programs each    wall clock   processor (user+system)\n",
              o.repetitions, o.requests);
  std::printf("  floor (posix_spawn and wait)             %8.3f s   %8.3f s\n", floorTime, floorCpuTime);
  std::string shellLabel = "shell loop (" + o.shell + ")";
  std::printf("  %-39s  %8.3f s   %8.3f s\n", shellLabel.c_str(), shellTime, shellCpuTime);
  std::printf("  zeb (request file of lrun)               %8.3f s   %8.3f s\n", zebTime, zebCpuTime);
  std::printf("  zeb / floor                              %8.2f     %8.2f     (target: 1.50 or less)\n",
              zebTime / floorTime, zebCpuTime / floorCpuTime);
  std::printf("  zeb / shell                              %8.2f     %8.2f     (target: 1.00 or less)\n",
              zebTime / shellTime, zebCpuTime / shellCpuTime);
  std::printf("  zeb's own cost per request               %8.0f us  %8.0f us\n",
              (zebTime - floorTime) / o.requests * 1e6, (zebCpuTime - floorCpuTime) / o.requests * 1e6);
  std::printf("  zeb's peak resident memory               %8.1f MiB\n", zebMaxRss / 1024.0);

  if (o.cost && !printCost(o, root, outPath)) {
    std::fprintf(stderr, "the scratch folder %s is kept\n", root.c_str());
    return 1;
  }

  if (o.keep) {
    std::printf("scratch folder kept: %s\n", root.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
