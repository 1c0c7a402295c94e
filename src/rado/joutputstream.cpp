// SPDX-License-Identifier: Apache-2.0
#include "rado/joutputstream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "rado/jfile.h"
#include "rado/jstring.h"
#include "rado/platform_fd.h"

namespace {

bool inside(int off, int len, int size) {
  return off >= 0 && len >= 0 && static_cast<long long>(off) + len <= size;
}

int openForWriting(const String& path, bool append,
                   FileOutputStream::Links links = FileOutputStream::Links::follow) {
  int flags = platform::openWrite | platform::openCreate;
  flags |= append ? platform::openAppend : platform::openTruncate;
  if (links == FileOutputStream::Links::refuse) flags |= platform::openNoFollow;
  return platform::openFile(path.toMultiByte(), flags);
}

}  // namespace

const Class* OutputStream::getClass() const { RADO_CLASS_RECORD("OutputStream"); }

platform::Result OutputStream::write(const ByteArray& b, int off, int len) {
  if (!inside(off, len, b.size())) return platform::Result::fromErrno(EINVAL);
  return write(b.at(off), len);
}

platform::Result OutputStream::write(const ByteArray& b) { return write(b.bytes(), b.size()); }

platform::Result OutputStream::write(const uint8_t* buffer, int len) {
  for (int i = 0; i < len; ++i) {
    platform::Result written = write(static_cast<int>(buffer[i]));
    if (!written) return written;
  }
  return platform::Result();
}

void OutputStream::flush() {}

void OutputStream::close() {}

// ---------------------------------------------------------------- FileOutputStream

FileOutputStream::FileOutputStream(const File& file, bool append, Links links)
    : fd(openForWriting(file.getPath(), append, links)) {}

FileOutputStream::FileOutputStream(const String& path, bool append) : fd(openForWriting(path, append)) {}

FileOutputStream::FileOutputStream(const FileDescriptor& fdesc) : fd(fdesc) {}

platform::Result FileOutputStream::write(const uint8_t* buffer, int len) {
  return platform::writeFd(fd.handle(), buffer, len);
}

platform::Result FileOutputStream::write(int b) {
  uint8_t byte = static_cast<uint8_t>(b);
  return write(&byte, 1);
}

void FileOutputStream::flush() {}

void FileOutputStream::close() {}

// ---------------------------------------------------------------- ByteArrayOutputStream

ByteArrayOutputStream::ByteArrayOutputStream(int size) : buffer(new ByteArray(size > 0 ? size : 0)), count(0) {}

ByteArrayOutputStream::~ByteArrayOutputStream() { delete buffer; }

bool ByteArrayOutputStream::grow(int n) {
  long long needed = static_cast<long long>(count) + n;
  if (needed <= buffer->size()) return true;
  long long rounded = (needed + 4095) / 4096 * 4096;
  long long size = buffer->size() + rounded;
  if (size > INT_MAX) return false;
  ByteArray* larger = new ByteArray(static_cast<int>(size));
  if (count > 0) std::memcpy(larger->bytes(), buffer->bytes(), static_cast<size_t>(count));
  delete buffer;
  buffer = larger;
  return true;
}

platform::Result ByteArrayOutputStream::write(const uint8_t* bytes, int len) {
  if (len <= 0) return platform::Result();
  if (!grow(len)) return platform::Result::fromErrno(ENOMEM);
  std::memcpy(buffer->at(count), bytes, static_cast<size_t>(len));
  count += len;
  return platform::Result();
}

platform::Result ByteArrayOutputStream::write(int b) {
  if (!grow(1)) return platform::Result::fromErrno(ENOMEM);
  *buffer->at(count) = static_cast<uint8_t>(b);
  ++count;
  return platform::Result();
}

void ByteArrayOutputStream::flush() {}

void ByteArrayOutputStream::close() {}

platform::Result ByteArrayOutputStream::writeTo(OutputStream& o) { return o.write(*buffer, 0, count); }

void ByteArrayOutputStream::reset() { count = 0; }

ByteArray* ByteArrayOutputStream::toByteArray() const {
  ByteArray* copy = new ByteArray(count);
  if (count > 0) std::memcpy(copy->bytes(), buffer->bytes(), static_cast<size_t>(count));
  return copy;
}

int ByteArrayOutputStream::size() const { return count; }
