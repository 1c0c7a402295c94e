// SPDX-License-Identifier: Apache-2.0
#include "rado/joutputstream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "rado/jfile.h"
#include "rado/jstring.h"
#include "rado/platform_fd.h"

namespace {

// The sum is taken in long long so it cannot wrap: off 2147483647 with len 1 would overflow int
// and pass, but here it is 2147483648 > size and fails.
bool inside(int off, int len, int size) {
  return off >= 0 && len >= 0 && static_cast<long long>(off) + len <= size;
}

// Always asks for writing and creation of a missing file; append and truncate are exclusive, so
// append keeps the old bytes and otherwise the file is emptied on open.
int openForWriting(const String& path, bool append,
                   FileOutputStream::Links links = FileOutputStream::Links::follow) {
  int flags = platform::openWrite | platform::openCreate;
  flags |= append ? platform::openAppend : platform::openTruncate;
  if (links == FileOutputStream::Links::refuse) flags |= platform::openNoFollow;
  return platform::openFile(path.toMultiByte(), flags);
}

}  // namespace

const Class* OutputStream::getClass() const { RADO_CLASS_RECORD("OutputStream"); }

// Nothing reaches the stream when the range fails: with size 10, off 8 and len 3 the end is 11 >
// 10, so EINVAL comes back and no byte is written.
platform::Result OutputStream::write(const ByteArray& b, int off, int len) {
  if (!inside(off, len, b.size())) return platform::Result::fromErrno(EINVAL);
  return write(b.at(off), len);
}

platform::Result OutputStream::write(const ByteArray& b) { return write(b.bytes(), b.size()); }

// One virtual write (int) per byte, in order; the first failure stops the loop and is returned, so
// the bytes before it stay written.
platform::Result OutputStream::write(const uint8_t* buffer, int len) {
  for (int i = 0; i < len; ++i) {
    platform::Result written = write(static_cast<int>(buffer[i]));
    if (!written) return written;
  }
  return platform::Result();
}

void OutputStream::flush() {}

platform::Result OutputStream::close() { return platform::Result(); }

// ---------------------------------------------------------------- FileOutputStream

FileOutputStream::FileOutputStream(const File& file, bool append, Links links)
    : fd_(openForWriting(file.getPath(), append, links)) {}

FileOutputStream::FileOutputStream(const String& path, bool append) : fd_(openForWriting(path, append)) {}

FileOutputStream::FileOutputStream(const FileDescriptor& fdesc) : fd_(fdesc) {}

// A single platform write of all len bytes; the default byte-by-byte loop of the base class is not
// used for this stream.
platform::Result FileOutputStream::write(const uint8_t* buffer, int len) {
  return platform::writeFd(fd_.handle(), buffer, len);
}

// Only the low 8 bits survive the cast: b = 0x141 writes 0x41.
platform::Result FileOutputStream::write(int b) {
  uint8_t byte = static_cast<uint8_t>(b);
  return write(&byte, 1);
}

void FileOutputStream::flush() {}

platform::Result FileOutputStream::close() { return fd_.close(); }

// ---------------------------------------------------------------- ByteArrayOutputStream

ByteArrayOutputStream::ByteArrayOutputStream(int size) : buffer_(new ByteArray(size > 0 ? size : 0)), count_(0) {}

ByteArrayOutputStream::~ByteArrayOutputStream() { delete buffer_; }

// Grows by the needed size rounded up to 4096, added to the current size, not by the shortfall:
// size 32, count_ 30, n 10 gives needed 40, rounded 4096, new size 4128. When that exceeds INT_MAX
// it returns false and the old buffer and count_ stay unchanged.
bool ByteArrayOutputStream::grow(int n) {
  long long needed = static_cast<long long>(count_) + n;
  if (needed <= buffer_->size()) return true;
  long long rounded = (needed + 4095) / 4096 * 4096;
  long long size = buffer_->size() + rounded;
  if (size > INT_MAX) return false;
  ByteArray* larger = new ByteArray(static_cast<int>(size));
  // Only the count_ collected bytes are copied; the rest of the old buffer is not needed.
  if (count_ > 0) std::memcpy(larger->bytes(), buffer_->bytes(), static_cast<size_t>(count_));
  delete buffer_;
  buffer_ = larger;
  return true;
}

platform::Result ByteArrayOutputStream::write(const uint8_t* bytes, int len) {
  // A zero or negative len writes nothing and succeeds, before grow could be asked for a negative
  // size.
  if (len <= 0) return platform::Result();
  if (!grow(len)) return platform::Result::fromErrno(ENOMEM);
  std::memcpy(buffer_->at(count_), bytes, static_cast<size_t>(len));
  count_ += len;
  return platform::Result();
}

platform::Result ByteArrayOutputStream::write(int b) {
  if (!grow(1)) return platform::Result::fromErrno(ENOMEM);
  *buffer_->at(count_) = static_cast<uint8_t>(b);
  ++count_;
  return platform::Result();
}

void ByteArrayOutputStream::flush() {}

platform::Result ByteArrayOutputStream::close() { return platform::Result(); }

// Goes through the range-checked write so only the first count_ bytes leave, not the spare
// capacity.
platform::Result ByteArrayOutputStream::writeTo(OutputStream& o) { return o.write(*buffer_, 0, count_); }

// The buffer keeps its size, so writing again after a reset reuses the memory without growing.
void ByteArrayOutputStream::reset() { count_ = 0; }

// With count_ 0 the copy is an empty array and nothing is copied.
ByteArray* ByteArrayOutputStream::toByteArray() const {
  ByteArray* copy = new ByteArray(count_);
  if (count_ > 0) std::memcpy(copy->bytes(), buffer_->bytes(), static_cast<size_t>(count_));
  return copy;
}

int ByteArrayOutputStream::size() const { return count_; }
