// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_sync.h"

#include "rado/platform_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Result syncFd(int fd) {
  if (fd < 0) return Result::fromErrno(EBADF);
  if (faultInjected("sync")) return lastError();
  // The data and the size, not the times: all that a later read needs.
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return lastError();
  }
  return Result();
}

Result syncDirectory(const char* path) {
  if (path == nullptr || path[0] == 0) return Result::fromErrno(ENOENT);
  if (faultInjected("sync")) return lastError();
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return lastError();
  Result synced;
  while (::fsync(fd) != 0) {
    // Some file systems cannot sync a directory: nothing more can be done.
    if (errno == EINVAL) break;
    if (errno != EINTR) {
      synced = lastError();
      break;
    }
  }
  ::close(fd);
  return synced;
}

}  // namespace platform
