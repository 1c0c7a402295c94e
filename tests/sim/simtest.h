// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SIM_SIMTEST_H
#define ZEB_TESTS_SIM_SIMTEST_H

// Helpers for tests that run the agent simulators (and other built programs)
// as real processes.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawn.h"

extern char** environ;

namespace simtest {

inline std::string simProgram(const std::string& name) { return std::string(ZEB_BINARY_DIR) + "/sim/bin/" + name; }
inline std::string testProgram(const std::string& name) {
  return std::string(ZEB_BINARY_DIR) + "/testbin/" + name;
}

struct Run {
  int status = -1;  // exit status; 128 + N after signal N; -1 when not started
  std::string out;
  std::string err;
};

// The current environment changed by the given entries: "NAME=value" sets,
// a bare "NAME" removes.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const std::string& c : changes) {
      if (c.substr(0, c.find('=')) == name) changed = true;
    }
    if (!changed) env.push_back(entry);
  }
  for (const std::string& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

inline std::string readAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// Runs argv[0] (a path) to its end with the environment changes, standard
// input at end of file, and keeps its exit status and both outputs.
inline Run run(const std::vector<std::string>& argv, const std::vector<std::string>& changes = {}) {
  Run result;
  std::vector<std::string> env = environmentWith(changes);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  spawn::Outputs outputs;
  outputs.outFd = fileno(out);
  outputs.errFd = fileno(err);
  const pid_t pid = spawn::start(argv, env, outputs);
  if (pid >= 0) result.status = spawn::exitStatus(spawn::wait(pid));
  result.out = readAll(out);
  result.err = readAll(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

// Starts argv[0] without waiting; output goes to the file named by outPath.
// Returns the process id (or -1); reap it with finish().
inline pid_t start(const std::vector<std::string>& argv, const std::string& outPath,
                   const std::vector<std::string>& changes = {}) {
  spawn::Outputs outputs;
  outputs.outPath = outPath;
  outputs.emptyFirst = true;
  return spawn::start(argv, environmentWith(changes), outputs);
}

inline int finish(pid_t pid) { return spawn::exitStatus(spawn::wait(pid)); }

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

// One record line of the simulators' logs (and of record_args): fields
// joined by tabs, \\ \t \n \r escaped.
inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      result.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char n = line[++i];
      result.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      result.back() += c;
    }
  }
  return result;
}

// Every record of a log file, as argument vectors.
inline std::vector<std::vector<std::string>> records(const std::string& path) {
  std::vector<std::vector<std::string>> result;
  for (const std::string& line : lines(readFile(path))) result.push_back(fields(line));
  return result;
}

// Polls until the condition holds, for at most the given time; a guard
// against hanging, not a measure of speed.
inline bool eventually(const std::function<bool()>& condition, int seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace simtest

#endif
