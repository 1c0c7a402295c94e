// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JFILEDESCRIPTOR_H
#define RADO_JFILEDESCRIPTOR_H

#include "rado/jobject.h"
#include "rado/platform_error.h"

// Owner of one descriptor number, -1 when there is none. The standard
// descriptors 0, 1 and 2 are never closed; every other is closed when its
// FileDescriptor is destroyed. A copy owns a duplicate of the original.
class FileDescriptor : public Object {
 public:
  FileDescriptor() : fd_(-1) {}
  explicit FileDescriptor(int handle) : fd_(handle) {}
  FileDescriptor(const FileDescriptor& other);
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() override;

  bool valid() const { return fd_ != -1; }
  // Closes the descriptor now (not 0, 1 or 2, which are only let go) and
  // says whether the close went well; invalid afterwards.
  [[nodiscard]] platform::Result close();
  int handle() const { return fd_; }

  // The process's standard input, output and error, built on first use.
  static const FileDescriptor& in();
  static const FileDescriptor& out();
  static const FileDescriptor& err();

 private:
  int fd_;
};

#endif
