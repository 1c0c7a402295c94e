// SPDX-License-Identifier: Apache-2.0
#include "fuzzsupport.h"

#include <unistd.h>

namespace fuzz {

std::string scratchDirectory() {
  static std::string directory;
  if (directory.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/zebfuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (::mkdtemp(name.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    directory = name.data();
  }
  return directory;
}

bool textLines(const std::string& bytes, std::vector<std::string>* lines) {
  const std::string mark = "\xEF\xBB\xBF";
  lines->clear();
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t feed = bytes.find('\n', start);
    const size_t end = feed == std::string::npos ? bytes.size() : feed + 1;
    std::string line = bytes.substr(start, end - start);
    const bool first = start == 0;
    start = end;
    if (line.size() > 1023) return false;
    if (first && (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0)) return false;
    if (line.find('\0') != std::string::npos) return false;
    // CR LF ends a line; a CR that no LF follows, even at the end of the
    // file, is refused below.
    const bool fed = !line.empty() && line.back() == '\n';
    if (fed) line.pop_back();
    if (fed && !line.empty() && line.back() == '\r') line.pop_back();
    if (first && line.compare(0, 3, mark) == 0) line.erase(0, 3);
    // A mark behind leading blanks (bytes String::trim takes) is refused too.
    size_t kept = 0;
    while (kept < line.size() && String::isTrimmable(static_cast<unsigned char>(line[kept]))) ++kept;
    if (line.compare(kept, 3, mark) == 0) return false;
    if (line.find('\r') != std::string::npos) return false;
    lines->push_back(line);
  }
  return true;
}

}  // namespace fuzz
