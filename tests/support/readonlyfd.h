// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_READONLYFD_H
#define ZEB_TESTS_SUPPORT_READONLYFD_H

// Reads /proc: Linux only.
#ifndef _WIN32

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Puts a read-only descriptor of the same file in place of every descriptor
// of this process that is open on path, so that the next write through it
// fails (EBADF) while reads and seeks go on working. Returns how many were
// replaced. Root may write anywhere, so permissions cannot show a failed
// write in tests; this can.
inline int makeOpenDescriptorsReadOnly(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return 0;
  int replaced = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target != resolved) continue;
    int fd = std::stoi(entry.path().filename().string());
    int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (readOnly < 0) continue;
    if (::dup2(readOnly, fd) >= 0) ++replaced;
    ::close(readOnly);
  }
  return replaced;
}

#endif  // _WIN32

#endif
