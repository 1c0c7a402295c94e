#include "rado/platform_fd.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

namespace platform {

namespace {

// The standard handles start in text mode, which would turn every "\n" of
// "\r\n" into another "\r\n": binary, like every file of the program.
struct BinaryStandardHandles {
  BinaryStandardHandles() {
    for (int fd = 0; fd < 3; ++fd) _setmode(fd, _O_BINARY);
  }
} binaryStandardHandles;

}  // namespace

int openFile(const char* path, int flags) {
  if (path == nullptr || path[0] == 0) return -1;
  // Binary: CR LF and 0x1A are bytes like any other. Not inherited: only a
  // child's three standard handles ever reach it.
  int oflags = _O_BINARY | _O_NOINHERIT;
  bool reading = (flags & openRead) != 0;
  bool writing = (flags & openWrite) != 0;
  if (reading && writing) {
    oflags |= _O_RDWR;
  } else if (writing) {
    oflags |= _O_WRONLY;
  } else {
    oflags |= _O_RDONLY;
  }
  if (flags & openCreate) oflags |= _O_CREAT;
  if (flags & openTruncate) oflags |= _O_TRUNC;
  if (flags & openAppend) oflags |= _O_APPEND;
  // Windows has no mode bits for others; a private file is as readable as any
  // other file of the user.
  int fd = -1;
  if (_sopen_s(&fd, path, oflags, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0) return -1;
  // The run time refuses a directory already; the check keeps that true
  // whatever run time the program is linked with.
  if (!writing) {
    struct _stati64 st;
    if (_fstati64(fd, &st) != 0 || (st.st_mode & _S_IFMT) == _S_IFDIR) {
      _close(fd);
      return -1;
    }
  }
  return fd;
}

int readFd(int fd, void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  return _read(fd, buffer, static_cast<unsigned>(length));
}

int writeFd(int fd, const void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < length) {
    int n = _write(fd, p + done, static_cast<unsigned>(length - done));
    if (n <= 0) return done > 0 ? done : -1;
    done += n;
  }
  return done;
}

long long seekFd(int fd, long long offset, SeekFrom from) {
  if (fd < 0) return -1;
  int whence = from == seekSet ? SEEK_SET : from == seekCurrent ? SEEK_CUR : SEEK_END;
  long long r = _lseeki64(fd, offset, whence);
  return r < 0 ? -1 : r;
}

long long sizeOfFd(int fd) {
  struct _stati64 st;
  if (fd < 0 || _fstati64(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

int dupFd(int fd) {
  if (fd < 0) return -1;
  int copy = _dup(fd);
  // The run time makes the copy inheritable; like every handle of ours, it is not.
  if (copy >= 0) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(copy));
    if (h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  }
  return copy;
}

void closeFd(int fd) {
  if (fd >= 0) _close(fd);
}

}  // namespace platform
