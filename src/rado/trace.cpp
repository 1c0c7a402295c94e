// SPDX-License-Identifier: Apache-2.0
#include "rado/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "rado/logrotation.h"
#include "rado/platform_fd.h"
#include "rado/platform_time.h"

// The two path names are built with the other foundation globals.
int Trace::threshold = 1;
bool Trace::logEcho = false;
long long Trace::logMaxBytes = 0;
int Trace::logKeep = 5;

namespace {

const char* tagOf(int level) {
  static const char* const tags[] = {"[V] ", "[I] ", "[W] ", "[E] ", "[F] ", "[L] "};
  return level >= 0 && level <= 5 ? tags[level] : "";
}

// Stands for a character above 255 in a pending line: never a line feed, so
// it does not end the line.
const char wideMark = '?';

// The narrow form of a path, made when a line first needs it after the path
// changed rather than for every line. Plain data, so that it is ready before
// any static constructor can write a line.
struct NarrowPath {
  char* bytes = nullptr;
  bool current = false;
  // Whether the file may end inside a line: true before this program's
  // first line to it, and after a write that failed (part of a line may
  // have gone out).
  bool unsure = true;

  const char* of(const String& path) {
    if (!current) {
      unsure = true;
      const char* narrow = path.toMultiByte();
      size_t n = std::strlen(narrow);
      delete[] bytes;
      bytes = new char[n + 1];
      std::memcpy(bytes, narrow, n + 1);
      current = true;
    }
    return bytes;
  }
};

NarrowPath narrowTracePath;
NarrowPath narrowLogPath;

// Whether a lost line was reported.
bool lossReported = false;

// Says once on standard error that lines are being lost, where and why:
// nothing else could tell the operator. The run's outcome stays.
void reportLostLine(const char* path, const platform::Result& failure) {
  if (lossReported) return;
  lossReported = true;
  std::string text = "zeb: cannot write to '";
  text.append(path).append("': ").append(failure.text()).append("\n");
  // Standard error is the last resort: there is nowhere to report its loss.
  (void)platform::writeFd(2, text.data(), static_cast<int>(text.size()));
}

// Appends the bytes of one line to the file, opening and closing it around
// the write. A line that cannot be written is lost; the first loss is
// reported. False when the line did not go out whole.
bool appendBytes(const char* path, const char* bytes, int count) {
  int fd = platform::openFile(path, platform::openWrite | platform::openCreate | platform::openAppend);
  if (fd < 0) {
    reportLostLine(path, platform::lastError());
    return false;
  }
  // One write call, so that lines of two runs sharing the file never mix.
  platform::Result written = platform::writeFd(fd, bytes, count);
  // A close that fails may have lost the line, as a failed write does.
  const platform::Result closed = platform::closeFd(fd);
  if (written) written = closed;
  if (!written) reportLostLine(path, written);
  return written.ok();
}

// The last byte of the open file; a line feed when it is empty or cannot
// be read.
char lastByteOf(int fd) {
  char last = '\n';
  const long long size = platform::sizeOfFd(fd);
  if (size > 0 && platform::seekFd(fd, size - 1, platform::seekSet) == size - 1 &&
      platform::readFd(fd, &last, 1) != 1) {
    last = '\n';
  }
  return last;
}

// Whether the file ends with a line's fragment: what a write that failed
// part-way (a full disk, a file-size limit) left, in this run or an
// earlier one. Another run's line that is being appended across a page
// can show such an end for a moment: a fragment is one only when it is
// still there a little later. A file that cannot be read is taken for one
// that does not.
bool endsInsideALine(const char* path) {
  const int fd = platform::openFile(path, platform::openRead);
  if (fd < 0) return false;
  bool inside = lastByteOf(fd) != '\n';
  for (int look = 0; inside && look < 2; ++look) {
    platform::sleepMilliseconds(5);
    inside = lastByteOf(fd) != '\n';
  }
  (void)platform::closeFd(fd);  // only read
  return inside;
}

// The local time as "MM/DD/YYYY HH:MM:SS" in buffer (size bytes with the
// terminating 0); its length, or 0 with the empty text when the time cannot
// be had. Every line asks and the text changes once a second, so it is made
// once a second. "%X" is not used: a locale could change it.
int timeStamp(char* buffer, size_t size) {
  buffer[0] = 0;
  static long long madeAt = -1;
  static char made[32];
  static size_t madeLength = 0;
  const long long now = platform::currentTime();
  if (now < 0) return 0;
  if (now != madeAt) {
    std::tm local;
    if (!platform::localTime(now, local)) return 0;
    madeLength = std::strftime(made, sizeof made, "%m/%d/%Y %H:%M:%S", &local);
    if (madeLength == 0) return 0;
    madeAt = now;
  }
  if (madeLength >= size) return 0;
  std::memcpy(buffer, made, madeLength + 1);
  return static_cast<int>(madeLength);
}

// Appends to the buffer; the caller has made room.
char* put(char* at, const char* bytes, size_t count) {
  std::memcpy(at, bytes, count);
  return at + count;
}

}  // namespace

Trace::Trace(const char* name) : radix_(10), level_(defaultLevel) {
  if (name == nullptr || name[0] == 0) return;
  scope_.append(name, static_cast<int>(std::strlen(name)));
  if (std::strchr(name, '(') == nullptr) scope_.append("()", 2);
  scope_.append("  ", 2);
  line_.append(">> ENTER", 8);
  writeLine(levelVerbose);
}

Trace::~Trace() {
  if (scope_.size() > 0) {
    setLevel(levelVerbose);
    line_.append("<< EXIT", 7);
  }
  writeLine(levelVerbose);
}

// A line is written as: time stamp, blank, then (trace only) the tag of the
// line's own level and the scope name, the text, CR LF. A line holding a
// character above 255 has no narrow form: only its time stamp and the blank
// are written.
void Trace::writeLine(int level) {
  if (line_.size() == 0) return;
  const char* path = nullptr;
  NarrowPath* file = nullptr;
  const char* tag = "";
  int scopeSize = 0;
  if (level == levelLog) {
    if (logPathName.length() == 0) setLogPath("jlog.out");
    file = &narrowLogPath;
    path = narrowLogPath.of(logPathName);
  } else if (level >= threshold) {
    if (tracePathName.length() == 0) setTracePath("jtrace.out");
    file = &narrowTracePath;
    path = narrowTracePath.of(tracePathName);
    // The tag is that of the line's own level, which for ">> ENTER" is not
    // the level it is written at.
    tag = tagOf(level_);
    scopeSize = scope_.size();
  }
  if (path != nullptr) {
    char stamp[32];
    size_t stampSize = static_cast<size_t>(timeStamp(stamp, sizeof stamp));
    size_t tagSize = std::strlen(tag);
    size_t textSize = static_cast<size_t>(line_.size());
    if (lineIsWide_) tagSize = scopeSize = textSize = 0;
    // A fragment at the file's end is ended first, with a line feed alone:
    // the line starts on a line of its own, and the fragment stays a line
    // that shows it is torn (no CR before its line feed).
    const size_t lead = file->unsure && endsInsideALine(path) ? 1 : 0;
    size_t total = lead + stampSize + 1 + tagSize + static_cast<size_t>(scopeSize) + textSize + 2;
    char small[1024];
    std::unique_ptr<char[]> large;
    char* bytes = small;
    if (total > sizeof small) {
      large.reset(new char[total]);
      bytes = large.get();
    }
    char* at = put(bytes, "\n", lead);
    at = put(at, stamp, stampSize);
    *at++ = ' ';
    at = put(at, tag, tagSize);
    at = put(at, scope_.data(), static_cast<size_t>(scopeSize));
    at = put(at, line_.data(), textSize);
    put(at, "\r\n", 2);  // every line zeb writes ends so, as PrintWriter's do
    if (level == levelLog && logMaxBytes > 0) {
      platform::Result written = appendRotatingLog(path, bytes, static_cast<int>(total), logMaxBytes, logKeep);
      if (!written) reportLostLine(path, written);
      file->unsure = !written;
    } else {
      file->unsure = !appendBytes(path, bytes, static_cast<int>(total));
    }
    if (level == levelLog && logEcho) {
      bytes[total - 2] = '\n';
      // An echo for the operator's eyes only: the line is in the log.
      (void)platform::writeFd(2, bytes + lead, static_cast<int>(total - lead - 1));
    }
  }
  line_.clear();
  lineIsWide_ = false;
  lineHasFeed_ = false;
}

Trace& Trace::setLevel(int level) {
  writeLine(level_);
  radix_ = 10;
  level_ = level;
  return *this;
}

void Trace::appendNarrow(const char* text) {
  size_t n = std::strlen(text);
  if (std::memchr(text, '\n', n) != nullptr) lineHasFeed_ = true;
  line_.append(text, static_cast<int>(n));
}

Trace& Trace::operator<<(const char* text) {
  if (text != nullptr) appendNarrow(text);
  if (lineHasFeed_) {
    // Every line feed goes, also one that came in a String; the line ends
    // once, however many there were.
    char* bytes = line_.data();
    int kept = 0;
    for (int i = 0; i < line_.size(); ++i) {
      if (bytes[i] != '\n') bytes[kept++] = bytes[i];
    }
    line_.shrink(kept);
    lineHasFeed_ = false;
    setLevel(defaultLevel);
  }
  return *this;
}

Trace& Trace::operator<<(const String& text) {
  const char16_t* chars = text.chars();
  int n = text.length();
  char bytes[256];
  for (int from = 0; from < n; from += static_cast<int>(sizeof bytes)) {
    int count = n - from < static_cast<int>(sizeof bytes) ? n - from : static_cast<int>(sizeof bytes);
    for (int i = 0; i < count; ++i) {
      char16_t c = chars[from + i];
      if (c > 255) {
        lineIsWide_ = true;
        bytes[i] = wideMark;
      } else {
        if (c == u'\n') lineHasFeed_ = true;
        bytes[i] = static_cast<char>(static_cast<unsigned char>(c));
      }
    }
    line_.append(bytes, count);
  }
  return *this;
}

Trace& Trace::operator<<(int value) {
  // Radix 10: signed; any other radix: the value taken as unsigned.
  char reversed[40];
  int n = 0;
  unsigned magnitude = static_cast<unsigned>(value);
  bool negative = radix_ == 10 && value < 0;
  if (negative) magnitude = 0u - magnitude;
  unsigned radix = static_cast<unsigned>(radix_);
  do {
    reversed[n++] = "0123456789abcdef"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) line_.push('-');
  while (n > 0) line_.push(reversed[--n]);
  return *this;
}

Trace& Trace::operator<<(Manipulator code) { return manipulate(code); }

Trace& Trace::manipulate(int code) {
  switch (code) {
    case bin: radix_ = 2; break;
    case oct: radix_ = 8; break;
    case dec: radix_ = 10; break;
    case hex: radix_ = 16; break;
    case endl: setLevel(defaultLevel); break;
    default: break;
  }
  return *this;
}

void Trace::setTracePath(const String& path) {
  tracePathName = path;
  narrowTracePath.current = false;
}

void Trace::setLogPath(const String& path) {
  logPathName = path;
  narrowLogPath.current = false;
}

int Trace::setTraceThreshold(int value) {
  int previous = threshold;
  threshold = value;
  return previous;
}

const String& Trace::tracePath() { return tracePathName; }

const String& Trace::logPath() { return logPathName; }

int Trace::traceThreshold() { return threshold; }

void Trace::setLogEcho(bool echo) { logEcho = echo; }

void Trace::setLogRotation(long long maxBytes, int keep) {
  logMaxBytes = maxBytes;
  logKeep = keep;
}

void logMessage(const char* format, ...) {
  Trace trace(nullptr);
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Bounded: a longer message is cut at the buffer's end.
  int n = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (n < 0) text[0] = 0;
  trace.setLevel(Trace::levelLog) << text << "\n";
}
