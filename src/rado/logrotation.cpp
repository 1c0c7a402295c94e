// SPDX-License-Identifier: Apache-2.0
#include "rado/logrotation.h"

#include <string>

#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/platform_lock.h"
#include "rado/platform_time.h"

namespace {

// A holder keeps the lock for one rename chain and one write; a wait this
// long means a holder that hangs, and the line goes in without the lock.
const long long lockWaitMilliseconds = 5000;
const int lockRetryMilliseconds = 2;

// The lock handle of the file that path names now, holding its exclusive
// lock; -1 when it cannot be had. A handle whose file was renamed while the
// caller waited holds the lock of an old log: it is let go and the new log
// is locked instead.
int lockCurrentLog(const char* path) {
  const long long deadline = platform::monotonicMilliseconds() + lockWaitMilliseconds;
  for (;;) {
    const int handle = platform::openLockHandle(path, true, nullptr);
    if (handle < 0) return -1;
    platform::LockResult taken = platform::lockExclusive(handle);
    while (taken == platform::lockBusy && platform::monotonicMilliseconds() < deadline) {
      platform::sleepMilliseconds(lockRetryMilliseconds);
      taken = platform::lockExclusive(handle);
    }
    if (taken == platform::lockTaken && platform::isSameFile(handle, path)) return handle;
    platform::closeLockHandle(handle);
    if (taken != platform::lockTaken) return -1;
  }
}

std::string numbered(const char* path, int n) { return std::string(path) + "." + std::to_string(n); }

// Moves the log and its predecessors one number up; the one beyond keep goes.
void rotate(const char* path, int keep) {
  // A name that cannot be moved (a reader on Windows that does not share
  // it) leaves the log to grow until a later line tries again.
  if (keep <= 0) {
    (void)platform::removeFile(path);
    return;
  }
  for (int n = keep - 1; n >= 1; --n)
    (void)platform::renameReplacing(numbered(path, n).c_str(), numbered(path, n + 1).c_str());
  (void)platform::renameReplacing(path, numbered(path, 1).c_str());
}

platform::Result append(const char* path, const char* bytes, int count) {
  const int fd = platform::openFile(path, platform::openWrite | platform::openCreate | platform::openAppend);
  if (fd < 0) return platform::lastError();
  // One write call, so that a line never mixes with another run's.
  platform::Result written = platform::writeFd(fd, bytes, count);
  const platform::Result closed = platform::closeFd(fd);
  return written ? closed : written;
}

}  // namespace

platform::Result appendRotatingLog(const char* path, const char* bytes, int count, long long maxBytes, int keep) {
  int handle = lockCurrentLog(path);
  // After a rotation the line goes into the new log under the new log's
  // lock, which another run may have taken and filled meanwhile. A name
  // that cannot be moved stops the rotations after the second.
  for (int rotations = 0; handle >= 0 && rotations < 2; ++rotations) {
    const long long size = platform::sizeOfFd(handle);
    if (size <= 0 || size + count <= maxBytes) break;
    rotate(path, keep);
    platform::closeLockHandle(handle);
    handle = lockCurrentLog(path);
  }
  platform::Result result = append(path, bytes, count);
  platform::closeLockHandle(handle);
  return result;
}
