#include "rado/platform_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int openFile(const char* path, int flags) {
  if (path == nullptr || path[0] == 0) return -1;
  int oflags = O_CLOEXEC;
  bool reading = (flags & openRead) != 0;
  bool writing = (flags & openWrite) != 0;
  if (reading && writing) {
    oflags |= O_RDWR;
  } else if (writing) {
    oflags |= O_WRONLY;
  } else {
    oflags |= O_RDONLY;
  }
  if (flags & openCreate) oflags |= O_CREAT;
  if (flags & openTruncate) oflags |= O_TRUNC;
  if (flags & openAppend) oflags |= O_APPEND;
  mode_t mode = (flags & openPrivate) ? 0600 : 0666;
  int fd;
  do {
    fd = ::open(path, oflags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A directory opens read-only on Linux; it is not a file here. Opened for
  // writing, open itself refuses it (EISDIR), and the status call is spared:
  // the trace and the message log open a file for every line.
  if (!writing) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

int readFd(int fd, void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  ssize_t n;
  do {
    n = ::read(fd, buffer, static_cast<size_t>(length));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

int writeFd(int fd, const void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, p + done, static_cast<size_t>(length - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    done += static_cast<int>(n);
  }
  return done;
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

void closeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace platform
