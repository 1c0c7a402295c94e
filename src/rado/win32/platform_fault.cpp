// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fault.h"

#ifdef ZEB_FAULTS

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rado/win32/win32_error.h"

namespace platform {

// The POSIX names the fault test uses, and the system codes they stand for
// here.
long faultErrorCode(const char* name) {
  struct ErrorName {
    const char* name;
    DWORD code;
  };
  static const ErrorName errorNames[] = {{"ENOSPC", ERROR_DISK_FULL},      {"EIO", ERROR_IO_DEVICE},
                                         {"EACCES", ERROR_ACCESS_DENIED},  {"EBUSY", ERROR_SHARING_VIOLATION},
                                         {"ENOENT", ERROR_FILE_NOT_FOUND}, {"EPERM", ERROR_ACCESS_DENIED}};
  for (const ErrorName& e : errorNames) {
    if (std::strcmp(name, e.name) == 0) return static_cast<long>(e.code);
  }
  return 0;
}

void forgetFaultVariables() {
  _putenv("ZEB_FAULT=");
  _putenv("ZEB_FAULT_REPORT=");
}

// Straight to the system: the fault point's own calls count for no service.
void appendFaultReport(const char* path, const std::string& line) {
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, 0666);
  if (fd < 0) return;
  (void)_write(fd, line.data(), static_cast<unsigned>(line.size()));
  _close(fd);
}

void raiseFaultError(long code) {
  SetLastError(static_cast<DWORD>(code));
  recordWin32Error(static_cast<DWORD>(code));
}

}  // namespace platform

#endif
