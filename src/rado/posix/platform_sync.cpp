// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_sync.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool syncFd(int fd) {
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  // The data and the size, not the times: all that a later read needs.
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform
