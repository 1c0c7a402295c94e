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
  // The file written last is taken again; a missing file counts as time 0
  // and a tie goes to the first. Written, not read: an operator reading the
  // older file must not make the next run delete the newer one.
  bool secondIsNewer =
      static_cast<unsigned>(first.lastWriteTime()) < static_cast<unsigned>(second.lastWriteTime());
  File current(secondIsNewer ? second : first);
  File other(secondIsNewer ? first : second);
  if (current.length() >= traceFileLimit) {
    // An old file that cannot be removed is appended to: better than no trace.
    (void)other.deleteFile();
    current = other;
  }
  Trace::setTracePath(current.getPath());
  Trace::setTraceThreshold(Trace::levelVerbose);
  Trace::setLogPath(File(traceDirectory, u"zeblog.txt").getPath());
}
