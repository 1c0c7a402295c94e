// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_ERROR_H
#define RADO_PLATFORM_ERROR_H

#include <string>
#include <utility>

// Error service: the one way the platform services and rado's file classes
// report how a call went.
//
// A call that acts (writes, renames, removes, syncs, sends, ...) returns a
// Result: success, or the failure with the system's code (errno on POSIX,
// the GetLastError value on Windows where the failing call was a Win32 one)
// and the system's own words for it. A call that yields a handle or a count
// returns it, -1 on failure, and lastError () made at once after it gives
// the failure's Result. Every such function is [[nodiscard]] and Result
// itself is: the build fails where a result is dropped. A caller that has
// nothing to do with a failure casts the call to void and says why.
namespace platform {

class [[nodiscard]] Result {
 public:
  // Success.
  Result() = default;
  // A failure with the system's code and its text.
  static Result failure(int code, std::string text) { return Result(code, std::move(text)); }
  // A failure that another program's hold on the file caused (see
  // isSharingConflict).
  static Result sharingConflict(int code, std::string text) {
    Result r(code, std::move(text));
    r.sharingConflict_ = true;
    return r;
  }
  // A failure with an errno value; the text is the C library's for it.
  static Result fromErrno(int code);

  bool ok() const { return failed_ == false; }
  explicit operator bool() const { return ok(); }
  // The system's code of the failure; 0 on success.
  int code() const { return code_; }
  // The system's words for the failure, such as "No space left on device";
  // empty on success.
  const std::string& text() const { return text_; }
  // Windows: a sharing violation, or access denied, on a file that another
  // program (an editor, a log viewer, a virus scanner) holds open without
  // sharing it, or that waits to be deleted. Such a failure passes once the
  // other program lets the file go, so a caller may try again. POSIX has
  // none: its opens, renames and removals never wait for another program.
  bool isSharingConflict() const { return sharingConflict_; }

 private:
  Result(int code, std::string text) : failed_(true), code_(code), text_(std::move(text)) {}
  bool failed_ = false;
  bool sharingConflict_ = false;
  int code_ = 0;
  std::string text_;
};

// The failure of the last platform call that failed, as its Result. Make it
// at once after the call that reported the failure: any later call, a trace
// line included, may change what it finds.
Result lastError();

// lastError ().text ().
std::string lastErrorText();

// Success when ok, otherwise lastError (): what a service returns after one
// system call.
inline Result resultOf(bool ok) { return ok ? Result() : lastError(); }

// Keeps the last error from its construction to its end, so that clean-up
// calls after a failure leave lastError telling the first cause.
class LastErrorKept {
 public:
  LastErrorKept();
  ~LastErrorKept();
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  int code_;
  [[maybe_unused]] unsigned long system_ = 0;  // Windows: the last Win32 failure's code; unused on POSIX
};

}  // namespace platform

#endif
