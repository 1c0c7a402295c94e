// SPDX-License-Identifier: Apache-2.0
#include "rado/tracefiles.h"

#include "rado/jfile.h"
#include "rado/trace.h"

namespace {

// Trace files alternate once the current one has reached this size.
const int traceFileLimit = 131072;

}  // namespace

void selectLogFiles(const String& traceDirectory) {
  File first(traceDirectory, u"zebtrace1.txt");
  File second(traceDirectory, u"zebtrace2.txt");
  // The file below the size limit is the one in use: the other was full
  // when it was left. With both below, or both full (a run writes past the
  // limit), the one written last by the nanosecond is; a missing file is
  // the oldest and a tie goes to the first. So the file written most
  // recently is never the one deleted, whatever the clock did. Written, not
  // read: an operator reading the older file must not make the next run
  // delete the newer one.
  const bool firstFull = first.length() >= traceFileLimit;
  const bool secondFull = second.length() >= traceFileLimit;
  const bool secondIsCurrent =
      firstFull != secondFull ? firstFull : first.lastWriteNanoseconds() < second.lastWriteNanoseconds();
  File current(secondIsCurrent ? second : first);
  File other(secondIsCurrent ? first : second);
  if (firstFull && secondFull) {
    // An old file that cannot be removed is appended to: better than no trace.
    (void)other.deleteFile();
    current = other;
  }
  Trace::setTracePath(current.getPath());
  Trace::setTraceThreshold(Trace::levelVerbose);
  Trace::setLogPath(File(traceDirectory, u"zeblog.txt").getPath());
}
