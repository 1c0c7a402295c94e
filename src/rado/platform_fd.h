// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_FD_H
#define RADO_PLATFORM_FD_H

#include "rado/platform_error.h"

// Descriptor service: the low-level file calls behind FileDescriptor, the file
// streams and RandomAccessFile. Every descriptor opened here is close-on-exec,
// files are binary, and opening a directory as a file fails.
namespace platform {

enum OpenFlags {
  openRead = 1,      // reading
  openWrite = 2,     // writing
  openCreate = 4,    // create when missing (mode 0666 less the umask)
  openTruncate = 8,  // empty an existing file
  openAppend = 16,   // every write goes to the end
  // The file holds a secret: a new file gets mode 0600, an existing one is
  // made 0600 before it is emptied or written; the open fails when that
  // cannot be done, or when the path is no regular file.
  openPrivate = 32,
  openNoFollow = 64,  // a symbolic link as the last component fails the open
  // Creates the file, and fails when the name exists as anything: a file, a
  // directory, a link (even a dangling one, which is not followed).
  openExclusive = 128,
};

// Returns a descriptor, or -1. The open never waits, and takes a regular
// file only, for reading and for writing alike: a FIFO, a device (/dev/null;
// on Windows "NUL", "COM1", "aux.log" in any folder, "\\.\" paths, which are
// refused by their name before anything is opened) or a directory fails at
// once, so that nothing meant for a file of the disk (the trace, the message
// log, a request file, the request data file) is handed to a device.
[[nodiscard]] int openFile(const char* path, int flags);
// True when path (links followed) names the very file open on the
// descriptor fd (one from openFile, which on Windows is no lock handle): the
// same device and file number, whatever names lead to it.
[[nodiscard]] bool namesOpenFile(int fd, const char* path);
// One read call; count, 0 at end of file, -1 on error. Retries on EINTR.
[[nodiscard]] int readFd(int fd, void* buffer, int length);
// Writes all bytes. A write that stops short (a full disk) is a failure,
// with the reason of the call that stopped it; some bytes may have been
// written.
Result writeFd(int fd, const void* buffer, int length);
enum SeekFrom { seekSet = 0, seekCurrent = 1, seekEnd = 2 };
// New position, or -1.
[[nodiscard]] long long seekFd(int fd, long long offset, SeekFrom from);
// Size of the open file, or -1.
[[nodiscard]] long long sizeOfFd(int fd);
// A new close-on-exec descriptor for the same file, or -1.
[[nodiscard]] int dupFd(int fd);
// Closes the descriptor (a negative one is none: success). The descriptor is
// gone whatever the result; a failure (EIO, or ENOSPC on NFS, where a write
// may be reported only here) means that what was written may not be in the
// file, and a writer takes it as a failed write.
Result closeFd(int fd);

}  // namespace platform

#endif
