// SPDX-License-Identifier: Apache-2.0
#include "rado/jfiledescriptor.h"

#include "rado/platform_fd.h"

FileDescriptor::FileDescriptor(const FileDescriptor& other) : Object(other), fd_(-1) {
  if (other.valid()) fd_ = platform::dupFd(other.fd_);
}

// The handles of in, out and err; compared by number so that a descriptor
// destroyed at exit never consults an instance that is already gone.
FileDescriptor::~FileDescriptor() {
  if (fd_ != -1 && fd_ != 0 && fd_ != 1 && fd_ != 2) platform::closeFd(fd_);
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
