// SPDX-License-Identifier: Apache-2.0
#include "common/simtext.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

std::string escapeField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Backslash is doubled so that a literal backslash followed by 't' is not read back as a
      // tab.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A lone backslash at the very end has nothing to escape, so it is kept as it is.
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char n = text[++i];
    switch (n) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      // Any other escaped character stands for itself: "\\\\" gives one backslash, and "\\x" gives
      // "x".
      default: out += n;
    }
  }
  return out;
}

std::string joinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Tabs go only between fields, so both an empty list and a list of one empty field give "".
    if (i > 0) line += '\t';
    line += escapeField(fields[i]);
  }
  return line;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    // Every tab ends a field, so "a\t" splits into "a" and "", and "" gives one empty field.
    size_t tab = line.find('\t', start);
    fields.push_back(
        unescapeField(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  // A string made only of blanks gives an empty result.
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string column(const std::string& label, size_t at) {
  std::string out = label;
  // The do-while always adds at least one blank: "ab" at 5 gives "ab" plus three blanks, and
  // "abcdef" at 5 gives "abcdef" plus one.
  do {
    out += ' ';
  } while (out.size() < at);
  return out;
}

bool parseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  // The digit check rejects "-" alone, "+5" and " 5"; a leading '-' is the only sign allowed.
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  // strtol sets ERANGE for numbers beyond the range of long; the function then returns false.
  return errno == 0;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Runs of blanks produce no empty words, and leading or trailing blanks are ignored.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace sim
