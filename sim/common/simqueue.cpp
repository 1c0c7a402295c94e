// SPDX-License-Identifier: Apache-2.0
#include "common/simqueue.h"

#include <algorithm>
#include <filesystem>

#include "common/simtext.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// The request's file name relative to the state directory: sequence 7 gives "queue/7", which is
// the name queuedSequences parses back into a number.
std::string fileOf(long sequence) { return "queue/" + std::to_string(sequence); }

}  // namespace

bool saveRequest(const State& state, const Request& request) {
  // String fields are escaped and lists are joined by tabs, so a value holding a line feed or tab
  // stays within its one "key=value" line; sequence and submitter are written as plain decimal
  // numbers.
  std::vector<std::string> lines{
      "sequence=" + std::to_string(request.sequence),   "operation=" + escapeField(request.operation),
      "object=" + escapeField(request.object),          "server=" + escapeField(request.server),
      "originator=" + escapeField(request.originator),  "termproc=" + escapeField(request.termproc),
      "submitter=" + std::to_string(request.submitter), "targets=" + joinFields(request.targets),
      "localfile=" + escapeField(request.localFile),    "arguments=" + joinFields(request.arguments),
  };
  return state.writeLines(fileOf(request.sequence), lines);
}

bool loadRequest(const State& state, long sequence, Request& request) {
  // A missing file means there is no such request, and the caller's request is left untouched.
  if (!state.exists(fileOf(sequence))) return false;
  // Reset first, so a key absent from the file leaves its field at the default rather than at a
  // value from an earlier load into the same object.
  request = Request();
  request.sequence = sequence;
  // The sequence comes from the file name, not from the "sequence=" line, which falls through as
  // an unknown key; only the first '=' splits, so values may contain '='.
  for (const std::string& line : state.readLines(fileOf(sequence))) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    long number = 0;
    // A submitter that fails parseNumber stays 0. An empty list value gives an empty vector,
    // because splitFields("") would give one empty field.
    if (key == "operation") request.operation = unescapeField(value);
    else if (key == "object") request.object = unescapeField(value);
    else if (key == "server") request.server = unescapeField(value);
    else if (key == "originator") request.originator = unescapeField(value);
    else if (key == "termproc") request.termproc = unescapeField(value);
    else if (key == "submitter" && parseNumber(value, number)) request.submitter = number;
    else if (key == "targets") request.targets = value.empty() ? std::vector<std::string>() : splitFields(value);
    else if (key == "localfile") request.localFile = unescapeField(value);
    else if (key == "arguments")
      request.arguments = value.empty() ? std::vector<std::string>() : splitFields(value);
  }
  return true;
}

bool removeRequest(const State& state, long sequence) {
  std::error_code ec;
  // Passing the error code keeps fs::remove from throwing; the result is true only when a file was
  // actually removed, and false for a missing file or an error.
  return fs::remove(state.path(fileOf(sequence)), ec);
}

std::vector<long> queuedSequences(const State& state) {
  std::vector<long> sequences;
  std::error_code ec;
  // A missing queue directory sets ec and yields no entries rather than throwing.
  for (const auto& entry : fs::directory_iterator(state.path("queue"), ec)) {
    long number = 0;
    // Only regular files named by a positive whole number count, so a leftover "3.new" from
    // writeFile and any other names are skipped.
    if (entry.is_regular_file() && parseNumber(entry.path().filename().string(), number) && number > 0) {
      sequences.push_back(number);
    }
  }
  // Sorted as numbers because directory order is unspecified; e.g. 2 comes before 10, where
  // comparing names would not put it first.
  std::sort(sequences.begin(), sequences.end());
  return sequences;
}

}  // namespace sim
