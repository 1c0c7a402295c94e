// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_TRACEFILES_H
#define ZEB_TESTS_SUPPORT_TRACEFILES_H

#include <string>

#include "rado/jstring.h"
#include "rado/trace.h"
#include "support/tempdir.h"

// Sends the trace and the message log of one test to files of its own, with
// every level traced, and puts the previous paths and threshold back after.
class TraceFiles {
 public:
  TraceFiles()
      : previousTrace_(Trace::tracePath()),
        previousLog_(Trace::logPath()),
        previousThreshold_(Trace::setTraceThreshold(0)) {
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
    Trace::setLogPath(String(dir_.file("log.txt").c_str()));
  }
  ~TraceFiles() {
    Trace::setTracePath(previousTrace_);
    Trace::setLogPath(previousLog_);
    Trace::setTraceThreshold(previousThreshold_);
  }
  TraceFiles(const TraceFiles&) = delete;
  TraceFiles& operator=(const TraceFiles&) = delete;

  std::string trace() const { return TempDir::read(dir_.file("trace.txt")); }
  std::string log() const { return TempDir::read(dir_.file("log.txt")); }

 private:
  TempDir dir_;
  String previousTrace_;
  String previousLog_;
  int previousThreshold_;
};

#endif
