#include "rado/platform_sync.h"

#include <io.h>
#include <windows.h>

namespace platform {

bool syncFd(int fd) {
  if (fd < 0) return false;
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1) return false;
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

}  // namespace platform
