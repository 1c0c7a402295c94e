// SPDX-License-Identifier: Apache-2.0
#include "rado/jrandomaccessfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "rado/jfile.h"
#include "rado/platform_fd.h"
#include "rado/platform_sync.h"
#include "rado/platform_text.h"

namespace {

int openFlagsFor(const char16_t* mode) {
  bool reading = false;
  bool writing = false;
  bool existing = false;
  int links = 0;
  for (const char16_t* m = mode; m != nullptr && *m != 0; ++m) {
    if (*m == u'r') reading = true;
    if (*m == u'w') writing = true;
    if (*m == u'e') existing = true;
    if (*m == u'n') links = platform::openNoFollow;
  }
  if (existing) {
    return (reading ? platform::openRead : 0) | (writing ? platform::openWrite : 0) | links;
  }
  if (reading && writing) return platform::openRead | platform::openWrite | platform::openCreate | links;
  if (writing) return platform::openWrite | platform::openCreate | platform::openTruncate | links;
  return platform::openRead | links;
}

int openFile(const File& file, const char16_t* mode) {
  String path = file.getPath();
  return platform::openFile(path.toMultiByte(), openFlagsFor(mode));
}

// Positions are 32-bit here; a file position beyond that range is an error.
int toPosition(long long position) { return position < 0 || position > INT_MAX ? -1 : static_cast<int>(position); }

bool insideArray(const ByteArray& b, int off, int len) {
  return off >= 0 && len >= 0 && static_cast<long long>(off) + len <= b.size();
}

}  // namespace

RandomAccessFile::RandomAccessFile(const File& file, const char16_t* mode)
    : fd_(openFile(file, mode)), position_(-1), descriptorPosition_(-1) {
  if (fd_.valid()) position_ = descriptorPosition_ = platform::seekFd(fd_.handle(), 0, platform::seekCurrent);
}

bool RandomAccessFile::placeDescriptor() {
  if (position_ < 0 || descriptorPosition_ == position_) return true;
  descriptorPosition_ = platform::seekFd(fd_.handle(), position_, platform::seekSet);
  return descriptorPosition_ == position_;
}

void RandomAccessFile::advance(long long count) {
  if (position_ < 0) return;
  if (count < 0) {
    // Where a failed call left the descriptor is not known: ask it.
    position_ = descriptorPosition_ = platform::seekFd(fd_.handle(), 0, platform::seekCurrent);
    return;
  }
  position_ += count;
  descriptorPosition_ = position_;
}

RandomAccessFile::~RandomAccessFile() = default;

const Class* RandomAccessFile::getClass() const { RADO_CLASS_RECORD("RandomAccessFile"); }

String RandomAccessFile::readLine() {
  char line[maxLineBytes + 1];
  platform::Result failure;
  const int n = readLineBytes(line, failure);
  line[n < 0 ? 0 : n] = 0;
  return String(line);
}

namespace {

const char utf8Mark[] = "\xEF\xBB\xBF";
const int utf8MarkBytes = 3;

bool startsWith(const std::string& bytes, size_t from, const char* prefix, size_t count) {
  return bytes.size() >= from + count && bytes.compare(from, count, prefix, count) == 0;
}

// UTF-16 text read as bytes: every character of the Latin range is one byte
// and one 0 byte, so the 0 bytes stand at every other position (the first
// line's own line end included, since LF is 0A 00 or 00 0A there).
bool looksLikeUtf16(const std::string& bytes) {
  size_t nulAt[2] = {0, 0};
  size_t count[2] = {0, 0};
  for (size_t i = 0; i < bytes.size(); ++i) {
    ++count[i % 2];
    if (bytes[i] == 0) ++nulAt[i % 2];
  }
  for (int parity = 0; parity < 2; ++parity) {
    if (nulAt[parity] > 0 && nulAt[1 - parity] == 0 && 2 * nulAt[parity] >= count[parity]) return true;
  }
  return false;
}

// Where a line's text starts once String::trim has taken the leading blanks:
// a mark there would lead a keyword or value as surely as one at byte 0.
size_t firstKeptByte(const std::string& bytes, size_t from) {
  while (from < bytes.size() && String::isTrimmable(static_cast<unsigned char>(bytes[from]))) ++from;
  return from;
}

// A CR that is not the last byte before the line's LF.
bool holdsLoneCarriageReturn(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return true;
  }
  return false;
}

}  // namespace

std::string RandomAccessFile::describe(const Line& line) {
  switch (line.problem) {
    case LineProblem::none: break;
    case LineProblem::readFailed: return "could not be read: " + line.failure.text();
    case LineProblem::utf16: return "shows that the file was saved as UTF-16: save it as ANSI or UTF-8";
    case LineProblem::tooLong:
      return "is longer than " + std::to_string(maxLineBytes) + " bytes with its line end";
    case LineProblem::nulByte: return "holds a NUL byte";
    case LineProblem::byteOrderMark:
      return "holds a byte-order mark that is not the file's first bytes: save it as ANSI or UTF-8";
    case LineProblem::loneCarriageReturn:
      return "holds a carriage return that no line feed follows: save it with Windows or Unix line ends";
    case LineProblem::notUtf8:
      return "holds bytes that are not UTF-8, though the file starts with the UTF-8 byte-order mark: save it as "
             "UTF-8, or as ANSI without the mark";
    case LineProblem::notInCodePage:
      return "holds a character that the system's ANSI code page cannot hold: the program cannot name it to "
             "Windows; use only characters of that code page";
  }
  return "is fine";
}

std::string RandomAccessFile::whyUnusable(const char* kind, const String& path, int number, const Line& line) {
  const std::string file = std::string("the ") + kind + " '" + path.toMultiByte() + "'";
  // The whole file is in another encoding, not one line.
  if (line.problem == LineProblem::utf16) return file + " was saved as UTF-16: save it as ANSI or UTF-8";
  return "line " + std::to_string(number) + " of " + file + " " + describe(line);
}

RandomAccessFile::Line RandomAccessFile::readWholeLine() {
  const bool first = position_ == 0;
  if (!first) findEncoding();
  char buffer[maxLineBytes + 1];
  Line line;
  int n = readLineBytes(buffer, line.failure);
  if (n < 0) {
    line.problem = LineProblem::readFailed;
    return line;
  }
  if (n == 0) {
    line.atEnd = true;
    return line;
  }
  std::string bytes(buffer, static_cast<size_t>(n));
  // A full read without its line feed: the rest of the line follows.
  bool tooLong = false;
  while (n == maxLineBytes && buffer[n - 1] != '\n') {
    n = readLineBytes(buffer, line.failure);
    if (n < 0) {
      line.problem = LineProblem::readFailed;
      return line;
    }
    if (n == 0) break;
    tooLong = true;
  }

  std::string content = bytes;
  if (!tooLong && !content.empty() && content.back() == '\n') {
    content.pop_back();
    if (!content.empty() && content.back() == '\r') content.pop_back();
  }
  if (first && startsWith(content, 0, utf8Mark, utf8MarkBytes)) line.textOffset = utf8MarkBytes;
  if (first) encoding_ = line.textOffset > 0 ? Encoding::utf8 : Encoding::narrow;
  line.utf8 = encoding_ == Encoding::utf8;
  line.text = String(content.c_str() + line.textOffset);

  if (first &&
      (startsWith(bytes, 0, "\xFF\xFE", 2) || startsWith(bytes, 0, "\xFE\xFF", 2) || looksLikeUtf16(bytes))) {
    line.problem = LineProblem::utf16;
  } else if (tooLong) {
    line.problem = LineProblem::tooLong;
  } else if (content.find('\0') != std::string::npos) {
    line.problem = LineProblem::nulByte;
  } else if (startsWith(content, firstKeptByte(content, static_cast<size_t>(line.textOffset)), utf8Mark,
                        utf8MarkBytes)) {
    line.problem = LineProblem::byteOrderMark;
  } else if (holdsLoneCarriageReturn(content)) {
    line.problem = LineProblem::loneCarriageReturn;
  } else if (line.utf8) {
    std::string narrow;
    switch (platform::narrowFromUtf8(content.substr(static_cast<size_t>(line.textOffset)), &narrow)) {
      case platform::TextConversion::done: line.text = String(narrow.c_str()); break;
      case platform::TextConversion::notUtf8: line.problem = LineProblem::notUtf8; break;
      case platform::TextConversion::notInCodePage: line.problem = LineProblem::notInCodePage; break;
    }
  }
  return line;
}

void RandomAccessFile::findEncoding() {
  // A descriptor that cannot seek (a pipe) is read as it comes: narrow.
  if (encoding_ != Encoding::unknown || position_ < 0) return;
  const long long resume = position_;
  uint8_t first[utf8MarkBytes];
  position_ = 0;
  int got = 0;
  bool failed = false;
  while (got < utf8MarkBytes) {
    const int n = read(first + got, utf8MarkBytes - got);
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += n;
  }
  // A failed read tells nothing: the line read next fails as well.
  if (!failed) {
    const bool marked = got == utf8MarkBytes && std::memcmp(first, utf8Mark, utf8MarkBytes) == 0;
    encoding_ = marked ? Encoding::utf8 : Encoding::narrow;
  }
  position_ = resume;
}

bool RandomAccessFile::dropByteOrderMark(String& firstLine) {
  static const char16_t mark[] = {0xEF, 0xBB, 0xBF, 0};
  if (!firstLine.startsWith(mark)) return false;
  firstLine.remove(0, 2);
  return true;
}

// Reads a block and gives back whatever follows the line: the results and
// the position afterwards are those of reading one byte at a time.
int RandomAccessFile::readLineBytes(char* line, platform::Result& failure) {
  if (position_ < 0) return readLineByteByByte(line, failure);
  if (!placeDescriptor()) {
    failure = platform::lastError();
    return -1;
  }
  int n = platform::readFd(fd_.handle(), line, maxLineBytes);
  if (n < 0) failure = platform::lastError();
  if (n <= 0) {
    advance(n);
    return n;
  }
  int used = n;
  const void* feed = std::memchr(line, '\n', static_cast<size_t>(n));
  if (feed != nullptr) used = static_cast<int>(static_cast<const char*>(feed) - line) + 1;
  // The descriptor stays after the block; the position goes back to the
  // line's end, and the next read or write moves the descriptor there.
  descriptorPosition_ = position_ + n;
  position_ += used;
  return used;
}

// For descriptors that cannot seek: nothing may be read beyond the line.
int RandomAccessFile::readLineByteByByte(char* line, platform::Result& failure) {
  int count = 0;
  while (count < maxLineBytes) {
    uint8_t byte;
    const int n = read(&byte, 1);
    if (n < 0) {
      failure = platform::lastError();
      return -1;
    }
    if (n == 0) break;
    line[count++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  return count;
}

platform::Result RandomAccessFile::writeBytes(const String& s) {
  for (int i = 0; i < s.length(); ++i) {
    platform::Result written = write(static_cast<int>(s.charAt(i)));
    if (!written) return written;
  }
  return platform::Result();
}

int RandomAccessFile::read(ByteArray& b, int off, int len) {
  if (!insideArray(b, off, len)) return -1;
  return read(b.bytes() + off, len);
}

int RandomAccessFile::read(ByteArray& b) { return read(b, 0, b.size()); }

int RandomAccessFile::read(uint8_t* buffer, int len) {
  if (!placeDescriptor()) return -1;
  int n = platform::readFd(fd_.handle(), buffer, len);
  advance(n);
  return n;
}

int RandomAccessFile::read() {
  uint8_t byte;
  return read(&byte, 1) == 1 ? byte : -1;
}

void RandomAccessFile::readFully(ByteArray& b, int off, int len) {
  if (!insideArray(b, off, len)) return;
  readFully(b.bytes() + off, len);
}

void RandomAccessFile::readFully(ByteArray& b) { readFully(b, 0, b.size()); }

void RandomAccessFile::readFully(uint8_t* buffer, int len) {
  int done = 0;
  while (done < len) {
    int n = read(buffer + done, len - done);
    if (n <= 0) return;  // the file ended or failed first
    done += n;
  }
}

int RandomAccessFile::skipBytes(int n) {
  if (n <= 0) return 0;
  int from = getFilePointer();
  if (from < 0) return 0;
  long long target = static_cast<long long>(from) + n;
  if (target > INT_MAX) return 0;
  seek(static_cast<int>(target));
  int to = getFilePointer();
  return to < 0 ? 0 : to - from;
}

platform::Result RandomAccessFile::write(const ByteArray& b, int off, int len) {
  if (!insideArray(b, off, len)) return platform::Result::fromErrno(EINVAL);
  return write(b.bytes() + off, len);
}

platform::Result RandomAccessFile::write(const ByteArray& b) { return write(b.bytes(), b.size()); }

platform::Result RandomAccessFile::write(const uint8_t* buffer, int len) { return writeAll(buffer, len); }

platform::Result RandomAccessFile::writeAll(const uint8_t* buffer, int len) {
  if (!placeDescriptor()) return platform::lastError();
  platform::Result written = platform::writeFd(fd_.handle(), buffer, len);
  // After a write that stopped short the position is asked of the descriptor.
  advance(written ? len : -1);
  return written;
}

platform::Result RandomAccessFile::sync() { return platform::syncFd(fd_.handle()); }

platform::Result RandomAccessFile::write(int b) {
  uint8_t byte = static_cast<uint8_t>(b & 0xFF);
  return write(&byte, 1);
}

int RandomAccessFile::getFilePointer() {
  if (position_ >= 0) return toPosition(position_);
  return toPosition(platform::seekFd(fd_.handle(), 0, platform::seekCurrent));
}

int RandomAccessFile::seek(int pos) {
  if (position_ < 0) return toPosition(platform::seekFd(fd_.handle(), pos, platform::seekSet));
  // Any position from 0 on is one a file can seek to.
  if (pos < 0) return -1;
  position_ = pos;
  return pos;
}

int RandomAccessFile::length() { return toPosition(platform::sizeOfFd(fd_.handle())); }

void RandomAccessFile::close() {}
