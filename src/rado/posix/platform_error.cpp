// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Code 0 still makes a failure, worded "unknown error" instead of strerror's text for 0.
Result Result::fromErrno(int code) { return failure(code, code == 0 ? "unknown error" : std::strerror(code)); }

Result lastError() { return Result::fromErrno(errno); }

std::string lastErrorText() { return lastError().text(); }

// Keeps errno from construction; the destructor puts it back, so calls made in between leave the
// error for the caller.
LastErrorKept::LastErrorKept() : code_(errno) {}

LastErrorKept::~LastErrorKept() { errno = code_; }

}  // namespace platform
