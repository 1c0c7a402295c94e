#include "rado/platform_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string lastErrorText() {
  int code = errno;
  if (code == 0) return "unknown error";
  return std::strerror(code);
}

LastErrorKept::LastErrorKept() : code_(errno) {}

LastErrorKept::~LastErrorKept() { errno = code_; }

}  // namespace platform
