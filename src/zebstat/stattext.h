// SPDX-License-Identifier: Apache-2.0
#ifndef ZEBSTAT_STATTEXT_H
#define ZEBSTAT_STATTEXT_H

#include <string>

// Text as zebstat shows it. File names and request lines come from whoever
// could write into a request folder: they are never printed raw.
namespace stattext {

// The bytes with every control character (C0, DEL and the C1 range U+0080 to
// U+009F) and every byte that is not part of well-formed UTF-8 written as an
// escape: "\n", "\r", "\t", otherwise "\x" and two hex digits per byte. Other
// text, UTF-8 letters included, is kept as it is; a backslash stands for
// itself.
std::string shown(const std::string& bytes);

// A JSON string literal of shown(bytes): valid UTF-8 whatever the bytes were,
// decoding to the very text the table shows.
std::string json(const std::string& bytes);

// Seconds since 1 January 1970 as ISO 8601 UTC, "2026-12-17T05:30:00Z".
std::string isoTime(long long seconds);

// The lines of an open descriptor, read in blocks: the time is linear in the
// size of the file and a line longer than the limit costs no more memory
// than the limit. Line ends (LF, and a CR before it) are not part of a line.
class LineReader {
 public:
  LineReader(int fd, size_t limit);
  // The next line: its first limit bytes in *line and its whole length in
  // *length. False at the end of the file or on a read error (see failed).
  bool next(std::string* line, size_t* length);
  bool failed() const { return failed_; }

 private:
  bool fill();

  int fd_;
  size_t limit_;
  std::string buffer_;
  size_t position_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

// The mark that ends a line shown cut: its kept part is followed by it.
std::string cutMark(size_t length);

}  // namespace stattext

#endif
