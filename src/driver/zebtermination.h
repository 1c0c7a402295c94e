// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBTERMINATION_H
#define DRIVER_ZEBTERMINATION_H

#include "rado/jfile.h"
#include "rado/jstring.h"

class StringArray;
class TRequestFileLock;
class TRequestFileName;
class Trace;

// Accepts the directory entries whose whole name matches a mask in which "?"
// stands for exactly one character and "*" for any run of characters,
// including none. Every other character stands for itself as the file
// system compares names: case included on POSIX, without it on Windows.
class WildcardFilter : public FilenameFilter {
 public:
  explicit WildcardFilter(const String& mask);

  // The directory is not looked at.
  bool accept(const File* directory, const String* name) override;

  static bool matches(const String& mask, const String& name);

 private:
  String mask_;
};

// The run started by an agent as its termination procedure: finds the one
// request file in the server's topology folder whose name carries the
// server and sequence number of the finished request, and loads its
// directory into RunState and its name into requestFileName. Only regular
// files whose name reads back as itself and ends with a command's name (or
// "parsing") are candidates: finished files, copies, links and hand-renamed
// names are passed over. When none is waiting yet (the agent called back
// before the submitting run renamed the file) it looks again, with growing
// pauses, for up to RunState::callbackWaitSeconds. With a lock, the file
// found is locked (waiting up to RunState::lockWaitSeconds) and searched for
// again, within the same deadline, when another run renamed it meanwhile.
// Returns 0 on success, -1 after a fatal trace line and message (too few
// arguments, no such file, more than one, locked by another run).
int findWaitingRequestFile(Trace& trace, const StringArray& arguments, TRequestFileName& requestFileName,
                           TRequestFileLock* lock = nullptr);

// The end of a run that cannot have its request file: the fatal trace line
// and ZEB0036 for a TRequestFileLock result of "busy", ZEB0043 with the
// lock's reason for "failed".
void reportLocked(Trace& trace, const TRequestFileLock& lock, int lockResult);

#endif
