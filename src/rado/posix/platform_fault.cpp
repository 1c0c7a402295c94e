// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fault.h"

#ifdef ZEB_FAULTS

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

// Exact, case-sensitive match against the six names; any other name gives 0. name is passed to
// strcmp, so it must not be null.
long faultErrorCode(const char* name) {
  struct ErrorName {
    const char* name;
    int code;
  };
  static const ErrorName errorNames[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES},
                                         {"EBUSY", EBUSY},   {"ENOENT", ENOENT}, {"EPERM", EPERM}};
  for (const ErrorName& e : errorNames) {
    if (std::strcmp(name, e.name) == 0) return e.code;
  }
  return 0;
}

// Removes both fault variables from this process's environment, so children started afterwards
// inherit neither.
void forgetFaultVariables() {
  ::unsetenv("ZEB_FAULT");
  ::unsetenv("ZEB_FAULT_REPORT");
}

// Straight to the system: the fault point's own calls count for no service.
void appendFaultReport(const char* path, const std::string& line) {
  // O_APPEND puts each line at the end even when several processes write the same report; a new
  // file gets 0666 less the umask. A failed open drops the line.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

// Only sets errno; nothing is returned, so the injected failure is seen through errno alone.
void raiseFaultError(long code) { errno = static_cast<int>(code); }

}  // namespace platform

#endif
