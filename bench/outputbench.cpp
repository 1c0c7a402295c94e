// SPDX-License-Identifier: Apache-2.0
// Shows what a child's output costs zeb: its peak resident memory and the
// time of the run, whatever and however much the child prints.
//
// Each case is one GUI submission of a one-request file to the zeb of this
// build. The child is this program itself: started with ZEB_BENCH_OUTPUT
// ("kind bytes") in its environment, it prints that many bytes and exits 0.
// Kinds: "crlf" (62 letters and CR LF per line), "empty" (CR LF only) and
// "lf" (62 letters and a line feed: one long line to zeb). The request is
// either "lrun" (output never read) or the Kesp2 "ls.." (output read and
// traced line by line). Peak memory is the child zeb's maximum resident set
// as wait4 reports it.
//
//   zeb_bench_output [--gigabytes G] [--zeb PATH] [--keep]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

const char* const kindVariable = "ZEB_BENCH_OUTPUT";

// The child's part: prints the bytes and ends.
int print(const char* spec) {
  char kind[16] = {0};
  long long bytes = 0;
  if (std::sscanf(spec, "%15s %lld", kind, &bytes) != 2) return 2;
  std::string line;
  if (std::strcmp(kind, "empty") == 0) {
    line = "\r\n";
  } else {
    line.assign(62, 'x');
    line += std::strcmp(kind, "lf") == 0 ? "\n" : "\r\n";
  }
  std::string block;
  while (block.size() < 65536) block += line;
  for (long long left = bytes; left > 0;) {
    size_t n = left < static_cast<long long>(block.size()) ? static_cast<size_t>(left) : block.size();
    ssize_t written = ::write(1, block.data(), n);
    if (written <= 0) return 3;
    left -= written;
  }
  return 0;
}

struct Case {
  const char* request;  // "run" (lrun) or "list" (Kesp2 ls..)
  const char* kind;
  long long bytes;
};

struct Outcome {
  bool ok = false;
  double seconds = 0;
  long maxRssKiB = 0;
  std::string requestFile;
  std::string dropped;  // the trace's warning, if any
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Outcome runCase(const Case& c, const std::string& zeb, const std::string& self, const fs::path& root) {
  Outcome outcome;
  fs::remove_all(root);
  fs::path kov = root / "kov";
  fs::path requests = kov / "topology" / "t1" / "requests";
  fs::create_directories(requests / "temp");
  fs::create_directories(kov / "bin");
  std::ofstream(kov / "bin" / "zeb.ini", std::ios::binary) << "[Options]\r\nKesp2Rexec=" << self << "\r\n";
  std::ofstream(kov / "bin" / "request.rul", std::ios::binary)
      << "[run]\r\nV N N null       lrun %all\r\n[list]\r\nK N N null       ls.. %all\r\n";
  fs::path gui = requests / "Kjob";  // its first letter makes the requests Kesp2's
  std::ofstream(gui, std::ios::binary) << c.request << " " << (std::strcmp(c.request, "run") == 0 ? self : "pkg")
                                       << "\r\n";

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "KOVPATH=", 8) != 0 && std::strncmp(*e, kindVariable, std::strlen(kindVariable)) != 0) {
      env.push_back(*e);
    }
  }
  env.push_back("KOVPATH=" + kov.string() + "/");
  env.push_back(std::string(kindVariable) + "=" + c.kind + " " + std::to_string(c.bytes));
  spawn::Outputs outputs;
  outputs.outPath = "/dev/null";
  auto start = std::chrono::steady_clock::now();
  const pid_t pid = spawn::start({zeb, "/REQUEST", gui.string()}, env, outputs);
  if (pid < 0) return outcome;
  struct rusage usage;
  const int status = spawn::wait(pid, &usage);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.maxRssKiB = usage.ru_maxrss;
  for (const auto& entry : fs::directory_iterator(requests)) {
    std::string name = entry.path().filename().string();
    if (name.find('#') != std::string::npos) outcome.requestFile = name;
  }
  for (const char* trace : {"zebtrace1.txt", "zebtrace2.txt"}) {
    std::string text = readFile(kov / "bin" / trace);
    size_t at = text.find("dropped ");
    if (at != std::string::npos) outcome.dropped = text.substr(at, text.find('\r', at) - at);
  }
  return outcome;
}

[[noreturn]] void usage(const char* self) {
  std::fprintf(stderr, "usage: %s [--gigabytes G] [--zeb PATH] [--keep]\n", self);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* spec = std::getenv(kindVariable)) return print(spec);

  double gigabytes = 1;
  std::string zeb = ZEB_BENCH_ZEB;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--gigabytes" && i + 1 < argc) {
      gigabytes = std::atof(argv[++i]);
    } else if (a == "--zeb" && i + 1 < argc) {
      zeb = argv[++i];
    } else if (a == "--keep") {
      keep = true;
    } else {
      usage(argv[0]);
    }
  }
  std::string self = fs::canonical("/proc/self/exe").string();
  fs::path root = fs::temp_directory_path() / ("zeb_bench_output." + std::to_string(::getpid()));
  const long long big = static_cast<long long>(gigabytes * (1LL << 30));
  const Case cases[] = {
      {"run", "crlf", big}, {"run", "empty", big},  {"list", "crlf", big},   {"list", "empty", big},
      {"list", "lf", big},  {"list", "lf", 400000}, {"list", "lf", 1600000}, {"list", "lf", 6400000},
  };
  std::printf("%-6s %-6s %14s %9s %12s  %-26s %s\n", "cmd", "output", "bytes", "seconds", "peak KiB",
              "request file", "trace warning");
  int failures = 0;
  for (const Case& c : cases) {
    Outcome o = runCase(c, zeb, self, root);
    if (!o.ok) ++failures;
    std::printf("%-6s %-6s %14lld %9.2f %12ld  %-26s %s\n", std::strcmp(c.request, "run") == 0 ? "lrun" : "ls..",
                c.kind, c.bytes, o.seconds, o.maxRssKiB, o.requestFile.c_str(), o.dropped.c_str());
    std::fflush(stdout);
  }
  if (!keep) fs::remove_all(root);
  return failures == 0 ? 0 : 1;
}
