// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fd.h"

#include "rado/platform_fault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

int openFile(const char* path, int flags) {
  if (path == nullptr || path[0] == 0) return -1;
  if (faultInjected("open")) return -1;
  // Without O_NONBLOCK a FIFO holds the open until a peer comes, for ever.
  // On a regular file the flag changes nothing.
  int oflags = O_CLOEXEC | O_NONBLOCK;
  bool reading = (flags & openRead) != 0;
  bool writing = (flags & openWrite) != 0;
  bool secret = (flags & openPrivate) != 0;
  if (reading && writing) {
    oflags |= O_RDWR;
  } else if (writing) {
    oflags |= O_WRONLY;
  } else {
    oflags |= O_RDONLY;
  }
  if (flags & openCreate) oflags |= O_CREAT;
  if (flags & openExclusive) oflags |= O_CREAT | O_EXCL;
  // A file for a secret is emptied only once it is known to be private.
  if ((flags & openTruncate) && !secret) oflags |= O_TRUNC;
  if (flags & openAppend) oflags |= O_APPEND;
  if (flags & openNoFollow) oflags |= O_NOFOLLOW;
  mode_t mode = secret ? 0600 : 0666;
  int fd;
  do {
    fd = ::open(path, oflags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Only a regular file is read or written: a device (/dev/null takes the
  // bytes and keeps nothing) or a FIFO is refused, for writing too. Open
  // itself refuses a directory opened for writing (EISDIR).
  {
    struct stat st;
    bool refused = ::fstat(fd, &st) != 0;
    if (!refused && !S_ISREG(st.st_mode)) {
      // The reason the caller reports: no file to read or write here.
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      refused = true;
    }
    if (!refused && secret && (st.st_mode & 07777) != 0600) refused = ::fchmod(fd, 0600) != 0;
    if (!refused && secret && (flags & openTruncate)) refused = ::ftruncate(fd, 0) != 0;
    if (refused) {
      const int reason = errno;
      ::close(fd);
      errno = reason;
      return -1;
    }
  }
  return fd;
}

bool namesOpenFile(int fd, const char* path) {
  struct stat open;
  struct stat named;
  if (fd < 0 || path == nullptr || path[0] == 0) return false;
  if (::fstat(fd, &open) != 0 || ::stat(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int readFd(int fd, void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  if (faultInjected("read")) return -1;
  ssize_t n;
  do {
    n = ::read(fd, buffer, static_cast<size_t>(length));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

Result writeFd(int fd, const void* buffer, int length) {
  if (fd < 0 || length < 0) return Result::fromErrno(EBADF);
  if (faultInjected("write")) return lastError();
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < length) {
    // A full disk takes what fits and refuses the rest with ENOSPC on the
    // next call; a write that takes nothing without an error is reported the
    // same way.
    ssize_t n = ::write(fd, p + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    if (n == 0) return Result::fromErrno(ENOSPC);
    done += static_cast<int>(n);
  }
  return Result();
}

long long seekFd(int fd, long long offset, SeekFrom from) {
  if (fd < 0) return -1;
  int whence = from == seekSet ? SEEK_SET : from == seekCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<long long>(r);
}

long long sizeOfFd(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

int dupFd(int fd) {
  if (fd < 0) return -1;
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

Result closeFd(int fd) {
  if (fd < 0) return Result();
  if (faultInjected("close")) {
    const Result injected = lastError();
    ::close(fd);
    return injected;
  }
  // After EINTR Linux has closed the descriptor all the same: closing it
  // again could close one that another part of the program opened since.
  if (::close(fd) != 0 && errno != EINTR) return lastError();
  return Result();
}

}  // namespace platform
