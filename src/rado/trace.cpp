#include "rado/trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "rado/jfile.h"
#include "rado/joutputstream.h"
#include "rado/jprintwriter.h"
#include "rado/platform_time.h"

// The two path names are built with the other foundation globals.
int Trace::threshold = 1;

namespace {

// Trace files alternate once the current one has reached this size.
const int traceFileLimit = 131072;

const char* tagOf(int level) {
  static const char* const tags[] = {"[V] ", "[I] ", "[W] ", "[E] ", "[F] ", "[L] "};
  return level >= 0 && level <= 5 ? tags[level] : "";
}

// Appends one time-stamped line to the file, opening and closing it around
// the write. A file that cannot be opened loses the line.
void appendLine(const String& path, const String& text) {
  char stamp[32];
  platform::localTimeStamp(stamp, sizeof stamp);
  std::string bytes(stamp);
  bytes.push_back(' ');
  bytes.append(text.toMultiByte());
  bytes.append(lineSeparator);
  FileOutputStream file(path, true);
  if (!file.getFD().valid()) return;
  // One write call, so that lines of two runs sharing the file never mix.
  file.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

Trace::Trace(const char* name) : radix_(10), level_(defaultLevel) {
  if (name == nullptr || name[0] == 0) return;
  scope_ = name;
  if (scope_.indexOf(u'(') < 0) scope_.append("()");
  scope_.append("  ");
  line_ = ">> ENTER";
  writeLine(levelVerbose);
}

Trace::~Trace() {
  if (scope_.length() > 0) {
    setLevel(levelVerbose);
    line_ = "<< EXIT";
  }
  writeLine(levelVerbose);
}

void Trace::writeLine(int level) {
  if (line_.length() == 0) return;
  if (level == levelLog) {
    if (logPathName.length() == 0) logPathName = "jlog.out";
    appendLine(logPathName, line_);
  } else if (level >= threshold) {
    if (tracePathName.length() == 0) tracePathName = "jtrace.out";
    // The tag is that of the line's own level, which for ">> ENTER" is not
    // the level it is written at.
    String text(tagOf(level_));
    text.append(scope_).append(line_);
    appendLine(tracePathName, text);
  }
  line_ = String();
}

Trace& Trace::setLevel(int level) {
  writeLine(level_);
  radix_ = 10;
  level_ = level;
  return *this;
}

Trace& Trace::operator<<(const char* text) {
  line_.append(text);
  if (line_.indexOf(u'\n') >= 0) {
    // Every line feed goes, in one pass (child output with line feeds only
    // can hold many); the line ends once, however many there were.
    std::u16string kept;
    kept.reserve(static_cast<size_t>(line_.length()));
    const char16_t* text = line_.chars();
    for (int i = 0; i < line_.length(); ++i) {
      if (text[i] != u'\n') kept.push_back(text[i]);
    }
    line_ = String(kept.data(), static_cast<int>(kept.size()));
    setLevel(defaultLevel);
  }
  return *this;
}

Trace& Trace::operator<<(const String& text) {
  line_.append(text);
  return *this;
}

Trace& Trace::operator<<(int value) {
  if (radix_ == 10) {
    line_.append(String::valueOf(value));
  } else {
    line_.append(String::valueOf(static_cast<unsigned>(value), radix_));
  }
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

void Trace::setTracePath(const String& path) { tracePathName = path; }

void Trace::setLogPath(const String& path) { logPathName = path; }

int Trace::setTraceThreshold(int value) {
  int previous = threshold;
  threshold = value;
  return previous;
}

const String& Trace::tracePath() { return tracePathName; }

const String& Trace::logPath() { return logPathName; }

int Trace::traceThreshold() { return threshold; }

void selectLogFiles(const String& traceDirectory) {
  File first(traceDirectory, u"zebtrace1.txt");
  File second(traceDirectory, u"zebtrace2.txt");
  // The file written last is taken again; a missing file counts as time 0
  // and a tie goes to the first. Written, not read: an operator reading the
  // older file must not make the next run delete the newer one.
  bool secondIsNewer =
      static_cast<unsigned>(first.lastWriteTime()) < static_cast<unsigned>(second.lastWriteTime());
  File current(secondIsNewer ? second : first);
  File other(secondIsNewer ? first : second);
  if (current.length() >= traceFileLimit) {
    other.deleteFile();
    current = other;
  }
  Trace::setTracePath(current.getPath());
  Trace::setTraceThreshold(Trace::levelVerbose);
  Trace::setLogPath(File(traceDirectory, u"zeblog.txt").getPath());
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
