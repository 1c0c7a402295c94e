// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_error.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rado/win32/win32_error.h"

namespace platform {

namespace {

// errno holds this while the last failure is a Win32 one: a C run-time call
// that fails afterwards overwrites it, so the later failure wins as it should.
const int win32Pending = 0x7fff;

DWORD lastWin32Code = 0;

// The system's text for the code, without the line end it comes with.
std::string systemText(DWORD code) {
  char* buffer = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

}  // namespace

Result Result::fromErrno(int code) { return failure(code, code == 0 ? "unknown error" : std::strerror(code)); }

Result win32Failure(DWORD code) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED) {
    std::string text = systemText(code);
    // The system's words for it do not always name it ("being used by
    // another process"); the operator who reads the log looks for the name.
    if (code == ERROR_SHARING_VIOLATION && text.find("haring violation") == std::string::npos) {
      text += " (sharing violation)";
    }
    return Result::sharingConflict(static_cast<int>(code), text);
  }
  return Result::failure(static_cast<int>(code), systemText(code));
}

void recordWin32Error(DWORD code) {
  lastWin32Code = code;
  errno = win32Pending;
}

Result lastWin32Error() {
  DWORD code = GetLastError();
  recordWin32Error(code);
  return win32Failure(code);
}

void clearRunTimeError() { _doserrno = 0; }

Result lastRunTimeError() {
  const unsigned long code = _doserrno;
  if (code != 0) {
    recordWin32Error(static_cast<DWORD>(code));
    return win32Failure(static_cast<DWORD>(code));
  }
  return Result::fromErrno(errno);
}

Result lastError() {
  if (errno == win32Pending) return win32Failure(lastWin32Code);
  return Result::fromErrno(errno);
}

std::string lastErrorText() { return lastError().text(); }

LastErrorKept::LastErrorKept() : code_(errno), system_(lastWin32Code) {}

LastErrorKept::~LastErrorKept() {
  errno = code_;
  lastWin32Code = static_cast<DWORD>(system_);
}

}  // namespace platform
