// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_sync.h"

#include "rado/platform_fault.h"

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

}  // namespace platform
