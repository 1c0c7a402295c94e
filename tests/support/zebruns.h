// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_ZEBRUNS_H
#define ZEB_TESTS_SUPPORT_ZEBRUNS_H

// What the kill test and the fault test share: starting zeb in a KOV tree of
// their own with its output in a file, the files it leaves, and the check
// that a trace or message log holds whole lines only. POSIX only.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/spawn.h"

namespace zebruns {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The lines of text, each with its line feed (the last one without, when
// the text does not end in one).
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

// "MM/DD/YYYY HH:MM:SS " at the start of a line.
inline bool hasTimeStamp(const std::string& line) {
  static const char pattern[] = "dd/dd/dddd dd:dd:dd ";
  if (line.size() < sizeof pattern - 1) return false;
  for (size_t i = 0; i + 1 < sizeof pattern; ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
  }
  return true;
}

// What went wrong in one run or case.
struct Verdict {
  std::vector<std::string> faults;
  void fault(const std::string& text) { faults.push_back(text); }
  bool ok() const { return faults.empty(); }
};

// Every line of the trace or message log at path is whole: a time stamp
// first and CR LF last. The first torn line is a fault. With lastMayBeCut,
// a last line without its line end is no fault: a file-size limit cuts the
// write that reaches it, and nothing can be written after it.
inline void checkLogLines(const std::string& path, Verdict& verdict, bool lastMayBeCut = false) {
  int number = 0;
  std::vector<std::string> lines = splitLines(readFile(path));
  if (lastMayBeCut && !lines.empty() && lines.back().back() != '\n') lines.pop_back();
  for (const std::string& line : lines) {
    ++number;
    const bool whole = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
    if (!whole || !hasTimeStamp(line)) {
      verdict.fault(std::filesystem::path(path).filename().string() + " line " + std::to_string(number) +
                    " is torn: '" + line.substr(0, 120) + "'");
      return;
    }
  }
}

// The names in folder that hold the separator '#': the request files.
inline std::vector<std::string> requestFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find('#') != std::string::npos) names.push_back(name);
  }
  return names;
}

// The variables of the test's own environment that a run of zeb needs.
inline std::vector<std::string> basicEnvironment() {
  std::vector<std::string> environment;
  for (const char* name : {"PATH", "HOME", "TMPDIR", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value != nullptr) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// Starts argv with exactly the environment given, standard input from
// /dev/null and standard output and error appended to the file output. Its
// process id, or -1.
inline pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& output) {
  spawn::Outputs outputs;
  outputs.outPath = output;
  outputs.errorsWithOutput = true;
  return spawn::start(argv, environment, outputs);
}

// The wait status of the child pid once it has ended.
inline int waitFor(pid_t pid) { return spawn::wait(pid); }

}  // namespace zebruns

#endif
