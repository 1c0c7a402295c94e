// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JOUTPUTSTREAM_H
#define RADO_JOUTPUTSTREAM_H

#include <cstdint>

#include "rado/jarray.h"
#include "rado/jfiledescriptor.h"
#include "rado/jobject.h"
#include "rado/platform_error.h"

class File;
class String;

// A sink of bytes. Subclasses supply write (int); the bulk write falls back
// to one write (int) per byte. Nothing is buffered. A write fails unless it
// took every byte: one that stops short (a full disk) may have written a
// part, and says why it stopped.
class OutputStream : public Object {
 public:
  const Class* getClass() const override;

  // Writes nothing, and fails, when the range does not lie within b.
  virtual platform::Result write(const ByteArray& b, int off, int len);
  virtual platform::Result write(const ByteArray& b);
  virtual platform::Result write(const uint8_t* buffer, int len);
  // Writes the low 8 bits of b.
  virtual platform::Result write(int b) = 0;
  virtual void flush();
  // Ends the stream; a failure says that what was written may not have
  // reached its place, as a failed write does.
  [[nodiscard]] virtual platform::Result close();
};

// Writes a file in binary mode, straight to its descriptor.
class FileOutputStream : public OutputStream {
 public:
  // Whether a name that is a symbolic link is opened through.
  enum class Links { follow, refuse };
  // Opens for writing, creating a missing file; append keeps the contents
  // and writes at the end, otherwise the file is emptied. A file that cannot
  // be opened leaves getFD () invalid.
  FileOutputStream(const File& file, bool append, Links links = Links::follow);
  FileOutputStream(const String& path, bool append);
  // Writes to a duplicate of fdesc's descriptor.
  explicit FileOutputStream(const FileDescriptor& fdesc);
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  using OutputStream::write;
  // One write of len bytes.
  platform::Result write(const uint8_t* buffer, int len) override;
  platform::Result write(int b) override;
  void flush() override;
  // Closes the descriptor: a write error the system reports only now (a file
  // on NFS) is its failure. The stream writes nothing afterwards.
  [[nodiscard]] platform::Result close() override;

  const FileDescriptor& getFD() const { return fd_; }

 private:
  FileDescriptor fd_;
};

// Collects bytes in memory, growing in steps of 4096 bytes.
class ByteArrayOutputStream : public OutputStream {
 public:
  explicit ByteArrayOutputStream(int size = 32);
  ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
  ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;
  ~ByteArrayOutputStream() override;

  using OutputStream::write;
  // Fails (ENOMEM) when the buffer cannot grow to hold the bytes.
  platform::Result write(const uint8_t* buffer, int len) override;
  platform::Result write(int b) override;
  void flush() override;
  [[nodiscard]] platform::Result close() override;

  // Writes the collected bytes to o.
  virtual platform::Result writeTo(OutputStream& o);
  // Forgets the collected bytes; the buffer is kept.
  virtual void reset();
  // A new heap copy of the collected bytes; the caller owns it.
  virtual ByteArray* toByteArray() const;
  virtual int size() const;
  // Makes room for n more bytes; false when that size cannot be had.
  virtual bool grow(int n);

 private:
  ByteArray* buffer_;
  int count_;
};

#endif
