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
  Trace& operator<<(const char* text);      // a line feed ends the line
  Trace& operator<<(const String& text);    // appended unchanged
  Trace& operator<<(int value);             // in the current radix
  Trace& operator<<(Manipulator code);
  Trace& manipulate(int code);

  static void setTracePath(const String& path);
  static void setLogPath(const String& path);
  // Returns the previous threshold.
  static int setTraceThreshold(int threshold);
  static const String& tracePath();
  static const String& logPath();
  static int traceThreshold();

 private:
  // Writes the pending line (see the rules in trace.cpp) and empties it.
  void writeLine(int level);

  static String tracePathName;  // empty: "jtrace.out"
  static String logPathName;    // empty: "jlog.out"
  static int threshold;

  int radix_;
  int level_;
  String line_;
  String scope_;
};

// Chooses the trace file (zebtrace1.txt or zebtrace2.txt) in the directory
// named by the TracePath setting and the message log beside it, then traces
// every level.
void selectLogFiles(const String& traceDirectory);

// Writes one numbered message ("ZEB0011 [I] ...") to the message log,
// formatted printf-style into at most 1023 bytes.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
