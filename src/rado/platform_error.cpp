// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

// The services of both builds report through the C run time's errno, the
// Windows calls among them having set it from the system's code.
std::string lastErrorText() {
  int code = errno;
  if (code == 0) return "unknown error";
  return std::strerror(code);
}

LastErrorKept::LastErrorKept() : code_(errno) {}

LastErrorKept::~LastErrorKept() { errno = code_; }

}  // namespace platform
