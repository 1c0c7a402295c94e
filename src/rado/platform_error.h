// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_ERROR_H
#define RADO_PLATFORM_ERROR_H

#include <string>

// Error service: why a call of the other platform services failed.
namespace platform {

// The system's words for why the last failed platform call failed, such as
// "Permission denied". Read it at once after the call that reported the
// failure: any later call, a trace line included, may change it.
std::string lastErrorText();

// Keeps the last error from its construction to its end, so that clean-up
// calls after a failure leave lastErrorText telling the first cause.
class LastErrorKept {
 public:
  LastErrorKept();
  ~LastErrorKept();
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  int code_;
};

}  // namespace platform

#endif
