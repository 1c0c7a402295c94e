// SPDX-License-Identifier: Apache-2.0
#include "rado/jinputstream.h"

#include <climits>

#include "rado/jfile.h"
#include "rado/platform_fd.h"

namespace {

// True when off and len name a range inside a block of size bytes.
bool inside(int off, int len, int size) {
  return off >= 0 && len >= 0 && static_cast<long long>(off) + len <= size;
}

}  // namespace

const Class* InputStream::getClass() const { RADO_CLASS_RECORD("InputStream"); }

int InputStream::read(ByteArray& b, int off, int len) {
  if (!inside(off, len, b.size())) return -1;
  return read(b.at(off), len);
}

int InputStream::read(ByteArray& b) { return read(b, 0, b.size()); }

int InputStream::read(uint8_t* buffer, int len) {
  if (len < 1) return 0;
  int stored = 0;
  while (stored < len) {
    int c = read();
    if (c < 0) break;
    buffer[stored++] = static_cast<uint8_t>(c);
  }
  return stored;
}

int InputStream::skip(int n) {
  if (n <= 0) return 0;
  ByteArray scratch(n);
  return read(scratch);
}

int InputStream::available() { return 0; }

void InputStream::close() {}

void InputStream::mark(int) {}

void InputStream::reset() {}

bool InputStream::markSupported() { return false; }

// ---------------------------------------------------------------- FileInputStream

FileInputStream::FileInputStream(const File& file)
    : markPosition_(-1), fd_(platform::openFile(file.getPath().toMultiByte(), platform::openRead)) {}

int FileInputStream::read(uint8_t* buffer, int len) { return platform::readFd(fd_.handle(), buffer, len); }

int FileInputStream::read() {
  uint8_t byte;
  return read(&byte, 1) == 1 ? byte : -1;
}

int FileInputStream::skip(int n) {
  long long from = platform::seekFd(fd_.handle(), 0, platform::seekCurrent);
  if (from < 0) return 0;
  long long to = platform::seekFd(fd_.handle(), n, platform::seekCurrent);
  if (to < 0 || to <= from) return 0;
  return static_cast<int>(to - from);
}

// Positions are 32-bit here, as for RandomAccessFile: one beyond that range,
// or a count that would pass it, reads as unknown (-1).
int FileInputStream::available() {
  long long here = platform::seekFd(fd_.handle(), 0, platform::seekCurrent);
  if (here < 0 || here > INT_MAX) return -1;
  long long end = platform::seekFd(fd_.handle(), 0, platform::seekEnd);
  if (end < 0) return -1;
  if (platform::seekFd(fd_.handle(), here, platform::seekSet) < 0 || end < here) return -1;
  return end - here > INT_MAX ? -1 : static_cast<int>(end - here);
}

void FileInputStream::close() {}

void FileInputStream::mark(int) {
  long long here = platform::seekFd(fd_.handle(), 0, platform::seekCurrent);
  markPosition_ = here < 0 || here > INT_MAX ? -1 : static_cast<int>(here);
}

void FileInputStream::reset() {
  // A seek back within an open regular file fails only on a bad descriptor,
  // whose reads fail as well.
  if (markPosition_ >= 0) (void)platform::seekFd(fd_.handle(), markPosition_, platform::seekSet);
}

bool FileInputStream::markSupported() { return true; }
