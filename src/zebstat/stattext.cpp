// SPDX-License-Identifier: Apache-2.0
#include "zebstat/stattext.h"

#include <algorithm>
#include <cstdio>

#include "rado/platform_fd.h"

namespace stattext {

namespace {

const char hexDigits[] = "0123456789abcdef";

// Example: byte 0xff gives c >> 4 = 15 and c & 15 = 15, so "\xff"; a line feed gives the two
// characters backslash and n.
void escapeByte(unsigned char c, std::string* out) {
  switch (c) {
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    case '\t': *out += "\\t"; return;
    default:
      *out += "\\x";
      *out += hexDigits[c >> 4];
      *out += hexDigits[c & 15];
  }
}

// The length of the well-formed UTF-8 sequence at the start of s (at most
// n bytes), 0 when there is none: no overlong forms, no surrogates, nothing
// above U+10FFFF. The code point goes to *code.
size_t sequenceAt(const unsigned char* s, size_t n, unsigned* code) {
  const unsigned char c = s[0];
  if (c < 0x80) {
    *code = c;
    return 1;
  }
  size_t length;
  unsigned min;
  // Lead bytes 0xc0 and 0xc1 could only start overlong two-byte forms, and 0xf5 upward only codes
  // past U+10FFFF, so the else refuses them together with stray continuation bytes.
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2, min = 0x80, *code = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3, min = 0x800, *code = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4, min = 0x10000, *code = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes is refused, so shown escapes its lead byte and then
  // judges each following byte on its own.
  if (n < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xc0) != 0x80) return 0;
    *code = (*code << 6) | (s[i] & 0x3f);
  }
  // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800, a
  // surrogate; both give 0.
  if (*code < min || *code > 0x10ffff || (*code >= 0xd800 && *code <= 0xdfff)) return 0;
  return length;
}

// Days since 1 January 1970 as a proleptic Gregorian date.
void civilFromDays(long long days, long long* year, unsigned* month, unsigned* day) {
  // Worked example: days 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and mp 10,
  // so day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  // Subtracting 146096 first makes the division round down for negative days, so dayOfEra stays
  // within 0 to 146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<long long>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0);
}

const size_t blockSize = 64 * 1024;

}  // namespace

std::string shown(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned code = 0;
    const size_t length = sequenceAt(s + i, n - i, &code);
    if (length == 0) {
      escapeByte(s[i], &out);
      ++i;
      continue;
    }
    // A well-formed code point that is a control is escaped byte by byte: U+0085 becomes
    // "\xc2\x85".
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code <= 0x9f)) {
      for (size_t k = 0; k < length; ++k) escapeByte(s[i + k], &out);
    } else {
      out.append(bytes, i, length);
    }
    i += length;
  }
  return out;
}

std::string json(const std::string& bytes) {
  const std::string text = shown(bytes);
  std::string out = "\"";
  for (char c : text) {
    // Only quote and backslash need escaping: shown has already turned every control byte into
    // plain letters, so its "\n" becomes "\\n" and decodes back to the backslash and n that the
    // table shows.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string isoTime(long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates toward zero: -1 gives days 0 and rest -1, corrected to days -1 and rest
  // 86399, which is 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  long long year;
  unsigned month;
  unsigned day;
  civilFromDays(days, &year, &month, &day);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", year, month, day, rest / 3600,
                rest % 3600 / 60, rest % 60);
  return buffer;
}

std::string cutMark(size_t length) { return " [... cut, the line has " + std::to_string(length) + " bytes]"; }

LineReader::LineReader(int fd, size_t limit) : fd_(fd), limit_(limit) {}

bool LineReader::fill() {
  if (atEnd_) return false;
  // Dropping the bytes already scanned keeps the buffer within one block plus what is left
  // unscanned, however long the line.
  buffer_.erase(0, position_);
  position_ = 0;
  const size_t old = buffer_.size();
  buffer_.resize(old + blockSize);
  const int count = platform::readFd(fd_, &buffer_[old], static_cast<int>(blockSize));
  buffer_.resize(old + (count > 0 ? static_cast<size_t>(count) : 0));
  if (count <= 0) {
    atEnd_ = true;
    // A read of 0 bytes is the end of the file; only a negative count marks a failure, and after
    // either no later call reads again.
    failed_ = count < 0;
    return false;
  }
  return true;
}

bool LineReader::next(std::string* line, size_t* length) {
  line->clear();
  *length = 0;
  bool any = false;
  char last = 0;
  for (;;) {
    if (position_ >= buffer_.size() && !fill()) {
      // Example: "a\nb" gives "a", then "b" without a line feed, then false; "a\n" gives "a", then
      // false.
      if (!any) return false;
      break;
    }
    any = true;
    const size_t end = buffer_.find('\n', position_);
    const size_t stop = end == std::string::npos ? buffer_.size() : end;
    const size_t count = stop - position_;
    // One byte beyond the limit is kept, so that a CR there can still go.
    if (line->size() <= limit_) line->append(buffer_, position_, std::min(count, limit_ + 1 - line->size()));
    // Kept across fills, so a CR that ends one block and an LF that starts the next still count as
    // a CR LF end.
    if (count > 0) last = buffer_[stop - 1];
    *length += count;
    position_ = stop;
    if (end != std::string::npos) {
      ++position_;
      break;
    }
  }
  // The CR of a CR LF line end is not part of the line.
  if (last == '\r') {
    // Example with limit 3: "abcd\r\n" keeps "abcd" with length 5; the CR lowers the length to 4,
    // and the limit then cuts the line to "abc".
    --*length;
    if (line->size() > *length) line->resize(*length);
  }
  if (line->size() > limit_) line->resize(limit_);
  return true;
}

}  // namespace stattext
