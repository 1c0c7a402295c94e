// SPDX-License-Identifier: Apache-2.0
#include "rado/jfiledescriptor.h"

#include "rado/platform_fd.h"

FileDescriptor::FileDescriptor(const FileDescriptor& other) : Object(other), fd_(-1) {
  if (other.valid()) fd_ = platform::dupFd(other.fd_);
}

// The handles of in, out and err; compared by number so that a descriptor
// destroyed at exit never consults an instance that is already gone.
// A descriptor its owner did not close: one that was read, or one whose
// writer already failed and reported that.
FileDescriptor::~FileDescriptor() { (void)close(); }

platform::Result FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd == -1 || fd == 0 || fd == 1 || fd == 2) return platform::Result();
  return platform::closeFd(fd);
}

const FileDescriptor& FileDescriptor::in() {
  static const FileDescriptor descriptor(0);
  return descriptor;
}

const FileDescriptor& FileDescriptor::out() {
  static const FileDescriptor descriptor(1);
  return descriptor;
}

const FileDescriptor& FileDescriptor::err() {
  static const FileDescriptor descriptor(2);
  return descriptor;
}
