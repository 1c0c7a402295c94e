// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_TRACE_H
#define RADO_TRACE_H

#include "rado/jstring.h"

// Per-call trace scope. A traced function creates one first, named after
// itself ("::main", "TRequestFile::readRequest"); a named scope writes
// ">> ENTER" on construction and "<< EXIT" on destruction. Text accumulates in
// one pending line, which is written (time-stamped, tagged, prefixed with the
// scope name) when it ends: a narrow text holding a line feed, Trace::endl,
// setLevel or the destructor.
class Trace {
 public:
  enum Level {
    levelVerbose = 0,      // "[V] "
    levelInformation = 1,  // "[I] ", the default level
    levelWarning = 2,      // "[W] "
    levelError = 3,        // "[E] "
    levelFatal = 4,        // "[F] "
    levelLast = 5,         // "[L] "
    levelLog = 6,          // the message log, no tag
  };
  static const int defaultLevel = levelInformation;

  // Manipulators: codes 0-3 set the radix for numbers, 4 ends the line.
  enum Manipulator { bin = 0, oct = 1, dec = 2, hex = 3, endl = 4 };

  explicit Trace(const char* name);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes the pending line at its level, then starts the next at this one.
  Trace& setLevel(int level);
  Trace& operator<<(const char* text);    // a line feed ends the line
  Trace& operator<<(const String& text);  // appended unchanged
  Trace& operator<<(int value);           // in the current radix
  Trace& operator<<(Manipulator code);
  Trace& manipulate(int code);

  static void setTracePath(const String& path);
  static void setLogPath(const String& path);
  // Returns the previous threshold.
  static int setTraceThreshold(int threshold);
  static const String& tracePath();
  static const String& logPath();
  static int traceThreshold();
  // With echo on, every message-log line is also written to standard error
  // as it is written to the log (without its CR).
  static void setLogEcho(bool echo);
  // With maxBytes above 0, a message-log line that would take the log past
  // it first renames the log to "<log>.1" (keep old logs stay), under the
  // log's lock (rado/logrotation.h); 0 leaves the log to grow.
  static void setLogRotation(long long maxBytes, int keep);

 private:
  // Bytes that stay inside the object up to its own size and move to the heap
  // beyond it, so that ordinary lines cost no allocation.
  template <int inlineSize>
  class Bytes {
   public:
    Bytes() = default;
    ~Bytes() {
      if (data_ != inline_) delete[] data_;
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    const char* data() const { return data_; }
    char* data() { return data_; }
    int size() const { return size_; }
    void clear() { size_ = 0; }
    void shrink(int size) { size_ = size; }
    void append(const char* bytes, int count) {
      reserve(size_ + count);
      for (int i = 0; i < count; ++i) data_[size_ + i] = bytes[i];
      size_ += count;
    }
    void push(char c) {
      if (size_ == capacity_) reserve(size_ + 1);
      data_[size_++] = c;
    }

   private:
    void reserve(int needed) {
      if (needed <= capacity_) return;
      int capacity = capacity_ * 2 > needed ? capacity_ * 2 : needed;
      char* grown = new char[capacity];
      for (int i = 0; i < size_; ++i) grown[i] = data_[i];
      if (data_ != inline_) delete[] data_;
      data_ = grown;
      capacity_ = capacity;
    }

    char inline_[inlineSize];
    char* data_ = inline_;
    int size_ = 0;
    int capacity_ = inlineSize;
  };

  // Writes the pending line (see the rules in trace.cpp) and empties it.
  void writeLine(int level);
  void appendNarrow(const char* text);

  static String tracePathName;  // empty: "jtrace.out"
  static String logPathName;    // empty: "jlog.out"
  static int threshold;
  static bool logEcho;
  static long long logMaxBytes;
  static int logKeep;

  int radix_;
  int level_;
  // The pending line, one byte per character; a character above 255 is held
  // as a placeholder and marks the line as one that has no narrow form.
  Bytes<240> line_;
  bool lineIsWide_ = false;
  bool lineHasFeed_ = false;
  Bytes<80> scope_;  // the name as written in front of every line, or empty
};

// Writes one numbered message ("ZEB0011 [I] ...") to the message log,
// formatted printf-style into at most 1023 bytes.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
