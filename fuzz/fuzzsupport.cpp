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

}  // namespace fuzz
