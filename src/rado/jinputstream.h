// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JINPUTSTREAM_H
#define RADO_JINPUTSTREAM_H

#include <cstdint>

#include "rado/jarray.h"
#include "rado/jfiledescriptor.h"
#include "rado/jobject.h"

class File;

// A source of bytes. Subclasses supply read (); the bulk read falls back to
// one read () per byte. Nothing is buffered.
class InputStream : public Object {
 public:
  const Class* getClass() const override;

  // -1 when the range does not lie within b.
  virtual int read(ByteArray& b, int off, int len);
  virtual int read(ByteArray& b);
  // Up to len bytes; the count stored (0 at the end), or -1 on error.
  virtual int read(uint8_t* buffer, int len);
  // The next byte as 0-255, or -1 at the end or on error.
  virtual int read() = 0;
  virtual int skip(int n);
  virtual int available();
  virtual void close();
  virtual void mark(int limit);
  virtual void reset();
  virtual bool markSupported();
};

// Reads a file in binary mode, straight from its descriptor.
class FileInputStream : public InputStream {
 public:
  // A file that cannot be opened leaves getFD () invalid.
  explicit FileInputStream(const File& file);
  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;

  using InputStream::read;
  // One read call: count, 0 at end of file, -1 on error.
  int read(uint8_t* buffer, int len) override;
  int read() override;
  // Moves the position by n; the distance moved forward, else 0.
  int skip(int n) override;
  // Bytes from the position to the end of the file, -1 when unknown.
  int available() override;
  // The descriptor closes with the stream, not here.
  void close() override;
  void mark(int limit) override;
  void reset() override;
  bool markSupported() override;

  const FileDescriptor& getFD() const { return fd_; }

 private:
  int markPosition_;
  FileDescriptor fd_;
};

#endif
