// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_sync.h"

#include <io.h>
#include <windows.h>
#include <cerrno>

#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"

namespace platform {

Result syncFd(int fd) {
  const intptr_t handle = fd < 0 ? -1 : _get_osfhandle(fd);
  if (handle == -1) return Result::fromErrno(EBADF);
  if (faultInjected("sync")) return lastError();
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0) return Result();
  return lastWin32Error();
}

// Every rename of the program is a MoveFileEx with MOVEFILE_WRITE_THROUGH:
// the folder has no cache of its own to flush.
Result syncDirectory(const char* path) {
  if (path == nullptr || path[0] == 0) return Result::fromErrno(ENOENT);
  return Result();
}

}  // namespace platform
