// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_sync.h"

#include <io.h>
#include <windows.h>
#include <cerrno>

namespace platform {

// On failure errno says why, as lastErrorText reads it.
bool syncFd(int fd) {
  const intptr_t handle = fd < 0 ? -1 : _get_osfhandle(fd);
  if (handle == -1) {
    errno = EBADF;
    return false;
  }
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

}  // namespace platform
