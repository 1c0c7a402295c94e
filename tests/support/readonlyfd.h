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

// Puts a descriptor of the same file opened with flags (O_RDONLY, O_WRONLY)
// in place of every descriptor of this process that is open on path, so that
// the next write or read through it fails (EBADF) while the other kind and
// seeks go on working. Returns how many were replaced. Root may write and
// read anywhere, so permissions cannot show a failed write or read in tests;
// this can.
inline int replaceOpenDescriptors(const std::string& path, int flags) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return 0;
  int replaced = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target != resolved) continue;
    int fd = std::stoi(entry.path().filename().string());
    int other = ::open(path.c_str(), flags | O_CLOEXEC);
    if (other < 0) continue;
    if (::dup2(other, fd) >= 0) ++replaced;
    ::close(other);
  }
  return replaced;
}

// Writes through the descriptors on path fail from now on.
inline int makeOpenDescriptorsReadOnly(const std::string& path) { return replaceOpenDescriptors(path, O_RDONLY); }

// Reads through the descriptors on path fail from now on.
inline int makeOpenDescriptorsWriteOnly(const std::string& path) { return replaceOpenDescriptors(path, O_WRONLY); }

// A file whose every read fails with EIO (Input/output error): this
// process's memory, read where nothing is mapped.
inline const char* unreadableFile() { return "/proc/self/mem"; }

#endif  // _WIN32

#endif
