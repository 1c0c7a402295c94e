#ifndef RADO_PLATFORM_FD_H
#define RADO_PLATFORM_FD_H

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
  openPrivate = 32,  // with openCreate: a new file gets mode 0600
};

// Returns a descriptor, or -1.
int openFile(const char* path, int flags);
// One read call; count, 0 at end of file, -1 on error. Retries on EINTR.
int readFd(int fd, void* buffer, int length);
// Writes all bytes unless an error stops it; count written, -1 on error.
int writeFd(int fd, const void* buffer, int length);
enum SeekFrom { seekSet = 0, seekCurrent = 1, seekEnd = 2 };
// New position, or -1.
long long seekFd(int fd, long long offset, SeekFrom from);
// Size of the open file, or -1.
long long sizeOfFd(int fd);
// A new close-on-exec descriptor for the same file, or -1.
int dupFd(int fd);
void closeFd(int fd);

}  // namespace platform

#endif
