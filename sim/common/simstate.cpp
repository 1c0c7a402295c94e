// SPDX-License-Identifier: Apache-2.0
#include "common/simstate.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/simplatform.h"
#include "common/simtext.h"

namespace fs = std::filesystem;

namespace sim {

State::State(StateSetup setup) : setup_(std::move(setup)) {}

bool State::open(std::string& error, bool create) {
  // A set, non-empty variable names the directory; otherwise it is
  // "<temporaryFolder>/<defaultDirName>-<userSuffix>".
  const char* named = std::getenv(setup_.envVar.c_str());
  std::string dir;
  if (named != nullptr && named[0] != 0) {
    dir = named;
  } else {
    dir = os::temporaryFolder() + "/" + setup_.defaultDirName + "-" + os::userSuffix();
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  if (ec) {
    error = "cannot resolve state directory " + dir + ": " + ec.message();
    return false;
  }
  // lexically_normal drops "." and ".." parts, and the loop then strips trailing slashes so that
  // path(name) never gives "dir//name"; a lone "/" is kept.
  dir_ = absolute.lexically_normal().string();
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  if (!create) {
    // Without create, nothing is made: not the directory, the queue and reply folders, or any
    // default file.
    if (fs::is_directory(dir_, ec)) return true;
    error = "no state directory " + dir_;
    return false;
  }
  fs::create_directories(dir_, ec);
  // The result of create_directories is not used, because it is false when the directory already
  // exists; is_directory decides.
  if (!fs::is_directory(dir_)) {
    error = "cannot create state directory " + dir_;
    return false;
  }
  // Defaults are written under the lock so two tools starting at once do not race. Files that
  // already exist are kept, so settings a test wrote survive.
  Lock lock(*this);
  fs::create_directories(path("queue"), ec);
  fs::create_directories(path("reply"), ec);
  for (const auto& file : setup_.defaults) {
    if (!exists(file.first) && !writeFile(file.first, file.second)) {
      error = "cannot write " + path(file.first);
      return false;
    }
  }
  return true;
}

// The lock is the file ".lock" in the state directory; if it cannot be opened the handle is -1 and
// nothing is locked, though the object still exists.
State::Lock::Lock(const State& state) : handle_(os::lockFile(state.path(".lock"))) {}

State::Lock::~Lock() { os::unlockFile(handle_); }

bool State::lookup(const std::string& file, const std::string& key, std::string& value) const {
  bool found = false;
  // Every line is scanned and each match overwrites value, so the last one wins: "mode=auto" then
  // "mode=eager" gives "eager". A missing file reads as no lines.
  for (const std::string& raw : readLines(file)) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (trim(line.substr(0, eq)) == key) {
      value = trim(line.substr(eq + 1));
      found = true;
    }
  }
  return found;
}

std::string State::config(const std::string& key, const std::string& fallback) const {
  std::string value;
  // The fallback applies only when the key is absent; a present "key=" returns an empty string.
  return lookup("config", key, value) ? value : fallback;
}

bool State::setConfig(const std::string& key, const std::string& value) const {
  std::vector<std::string> lines = readLines("config");
  bool replaced = false;
  // Every line holding the key is rewritten in place, keeping comments and order. Without any
  // match, the setting is added at the end.
  for (std::string& raw : lines) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq != std::string::npos && trim(line.substr(0, eq)) == key) {
      raw = key + "=" + value;
      replaced = true;
    }
  }
  if (!replaced) lines.push_back(key + "=" + value);
  return writeLines("config", lines);
}

bool State::exists(const std::string& name) const {
  std::error_code ec;
  return fs::exists(path(name), ec);
}

// A missing or unreadable file gives an empty string, not an error.
std::string State::readFile(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> State::readLines(const std::string& name) const {
  std::vector<std::string> lines;
  std::istringstream in(readFile(name));
  std::string line;
  while (std::getline(in, line)) {
    // A trailing CR is removed so CR LF files read like LF files; a last line without a newline is
    // still returned.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool State::writeFile(const std::string& name, const std::string& contents) const {
  std::string target = path(name);
  // Writing to "<name>.new" and renaming it over the target means a failed write leaves the old
  // file intact.
  std::string aside = target + ".new";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(aside, target, ec);
  return !ec;
}

bool State::writeLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::string contents;
  // Every line ends in LF, the last one included, whatever lineEnd says.
  for (const std::string& line : lines) contents += line + "\n";
  return writeFile(name, contents);
}

bool State::appendLine(const std::string& name, const std::string& line) const {
  // Opened for append and created when missing, so the log only grows.
  std::ofstream out(path(name), std::ios::binary | std::ios::app);
  out << line << "\n";
  return static_cast<bool>(out.flush());
}

long State::takeSequenceNumber() const {
  // A missing, empty, unparsable or below-1 value starts at 1. For example, a file holding "5"
  // returns 5 and stores "6". A failed write is not reported.
  long next = 1;
  std::vector<std::string> lines = readLines("sequence");
  if (!lines.empty() && !parseNumber(trim(lines[0]), next)) next = 1;
  if (next < 1) next = 1;
  writeLines("sequence", {std::to_string(next + 1)});
  return next;
}

void State::logCall(int argc, char** argv) const {
  std::vector<std::string> fields{setup_.tool};
  for (int i = 1; i < argc; ++i) fields.push_back(argv[i]);
  appendLine("calls.log", joinFields(fields));
}

// Any value other than exactly "lf", including a missing one, gives CR LF.
std::string State::lineEnd() const { return config("line_end") == "lf" ? "\n" : "\r\n"; }

bool State::cannedReply(const std::string& key, std::string& output, int& code) const {
  std::string out = "reply/" + key + ".out";
  std::string rc = "reply/" + key + ".rc";
  bool haveOut = exists(out);
  bool haveRc = exists(rc);
  if (!haveOut && !haveRc) return false;
  output = haveOut ? readFile(out) : std::string();
  long value = 0;
  // Trimming lets "2\n" read as 2. An rc file that is not a number gives 0, and an rc file without
  // an out file gives empty output.
  code = haveRc && parseNumber(trim(readFile(rc)), value) ? static_cast<int>(value) : 0;
  return true;
}

}  // namespace sim
