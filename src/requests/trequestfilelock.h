// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_TREQUESTFILELOCK_H
#define REQUESTS_TREQUESTFILELOCK_H

#include <string>

#include "rado/jstring.h"
#include "rado/platform_error.h"

class File;

// How long a run waits for its request file: for another run's lock, and on
// Windows for another program (an editor, a log viewer, a virus scanner)
// that holds the file open without sharing it. Each try that finds the file
// taken is followed by a pause, each longer than the one before, up to the
// end of the wait.
class TRequestFileWait {
 public:
  // With endsOnStop, a stop request ends the wait (runstop.h).
  explicit TRequestFileWait(int waitSeconds, bool endsOnStop = false);
  // Pauses before the next try; false, at once, when the wait is over.
  bool pause();

 private:
  long long deadline_;
  int pauseMilliseconds_;
  bool endsOnStop_;
};

// Runs attempt (a call that returns a platform::Result: an open, a rename,
// a removal of the request file) until it succeeds, fails for any other
// reason than another program's hold on the file, or waitSeconds are over;
// the result of the last try.
template <class Attempt>
platform::Result retryWhileHeld(int waitSeconds, Attempt attempt) {
  TRequestFileWait wait(waitSeconds);
  for (;;) {
    platform::Result result = attempt();
    if (result || !result.isSharingConflict() || !wait.pause()) return result;
  }
}

// The exclusive lock one run holds on its request file, from before it first
// reads or writes the file until after its final rename, so that a second
// run never sees the file half-way. Released by release() or destruction.
class TRequestFileLock {
 public:
  enum Result {
    locked,  // held, on the file the path still names
    gone,    // no file under that name (any more): another run renamed it
    busy,    // another run still held it when the wait ran out
    failed   // the file cannot be locked
  };

  TRequestFileLock();
  TRequestFileLock(const TRequestFileLock&) = delete;
  TRequestFileLock& operator=(const TRequestFileLock&) = delete;
  virtual ~TRequestFileLock();

  // Locks the file at the path, waiting up to waitSeconds for another run
  // to let it go, or another program that holds it open without sharing it. Once locked, the path must still name
  // the locked file: the other run may have renamed it meanwhile. With create a missing file is created empty and
  // a renamed one is made again under the path, so the result is never "gone"; without, a missing or renamed file
  // is "gone". Any lock held before is released first.
  Result acquire(const File& file, bool create, int waitSeconds);

  // Deletes the file when this lock created it, still holds it and nothing
  // has been written into it: a run that failed before it wrote anything
  // leaves no empty file behind.
  void deleteIfCreatedEmpty();

  void release();
  bool isHeld() const { return handle_ >= 0; }
  // Whether the last acquire created the file it holds.
  bool createdIt() const { return handle_ >= 0 && created_; }
  // Why the last acquire gave "failed": the system's reason.
  const std::string& failure() const { return failure_; }

 private:
  int handle_;
  bool created_;
  String path_;
  std::string failure_;
};

#endif
