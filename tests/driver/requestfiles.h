// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_DRIVER_REQUESTFILES_H
#define ZEB_TESTS_DRIVER_REQUESTFILES_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/portable.h"
#include "support/tempdir.h"

// Builders and readers for the files a run of the driver works on.
namespace requestfiles {

// The program that "lrun" requests of the tests run: it exits with the code
// given and may record that it ran (tests/programs/loopstep.cpp).
inline std::string stepProgram() { return portable::program(std::string(ZEB_BINARY_DIR) + "/testbin/loopstep"); }

// One request line without its line end.
inline std::string request(char failure, char success, const std::string& state, const std::string& command,
                           const std::string& parameters, const std::string& sequence = "0", char agent = 'V') {
  char fixed[32];
  std::snprintf(fixed, sizeof fixed, "%c %c %c %-4s %-5s %-4s ", agent, failure, success, state.c_str(),
                sequence.c_str(), command.c_str());
  return fixed + parameters;
}

// An "lrun" of the step program exiting with code, appending to record
// when one is named.
inline std::string step(char failure, char success, const std::string& state, int code,
                        const std::string& record = "") {
  std::string parameters = stepProgram() + " " + std::to_string(code);
  if (!record.empty()) parameters += " " + record;
  return request(failure, success, state, "lrun", parameters);
}

// Lines joined with CR LF after each.
inline std::string lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& line : items) text += line + "\r\n";
  return text;
}

// The lines of a message log's text without their time stamps
// ("12/31/2001 23:59:59 ").
inline std::vector<std::string> messages(const std::string& logText) {
  std::vector<std::string> result;
  std::istringstream in(logText);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line.size() > 20 ? line.substr(20) : line);
  }
  return result;
}

// The identifiers of the numbered messages in a message log's text, in
// order; a line without identifier counts as its whole text.
inline std::vector<std::string> messageIds(const std::string& logText) {
  std::vector<std::string> ids;
  for (const std::string& line : messages(logText)) {
    bool numbered = line.size() >= 7 && line.compare(0, 3, "ZEB") == 0;
    ids.push_back(numbered ? line.substr(0, 7) : line);
  }
  return ids;
}

// The names in a folder, sorted.
inline std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace requestfiles

#endif
