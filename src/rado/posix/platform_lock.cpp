// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_lock.h"

#include "rado/platform_fault.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

namespace {

int openRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int openLockHandle(const char* path, bool createMissing, bool* created) {
  if (created != nullptr) *created = false;
  if (path == nullptr || path[0] == 0) return -1;
  if (faultInjected("open")) return -1;
  // Open for writing: on NFS an exclusive flock is a write lock, which needs
  // a descriptor open for writing. Never through a symbolic link: the lock
  // belongs to the request file itself, and a dangling link must not create
  // a file elsewhere.
  const int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  int fd = openRetrying(path, flags);
  if (fd < 0 && errno == ENOENT && createMissing) {
    fd = openRetrying(path, flags | O_CREAT | O_EXCL);
    if (fd >= 0) {
      if (created != nullptr) *created = true;
    } else if (errno == EEXIST) {
      fd = openRetrying(path, flags);  // another run created it just now
    }
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

LockResult lockExclusive(int handle) {
  if (handle < 0) return lockError;
  if (faultInjected("lock")) return errno == EBUSY ? lockBusy : lockError;
  for (;;) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return lockTaken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? lockBusy : lockError;
  }
}

bool isSameFile(int handle, const char* path) {
  struct stat open;
  struct stat named;
  if (handle < 0 || path == nullptr || ::fstat(handle, &open) != 0 || ::stat(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void closeLockHandle(int handle) {
  if (handle >= 0) ::close(handle);
}

LockProbe probeLock(const char* path) {
  if (path == nullptr || path[0] == 0) return probeError;
  const int fd = openRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? probeMissing : probeError;
  LockProbe result = probeError;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result = probeError;
  } else if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
  } else {
    int taken;
    do {
      taken = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken == 0) {
      ::flock(fd, LOCK_UN);
      result = probeFree;
    } else if (errno == EWOULDBLOCK) {
      result = probeHeld;
    }
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

}  // namespace platform
