// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_LOCK_H
#define RADO_PLATFORM_LOCK_H

// Lock service: an exclusive advisory lock on a file, so that two runs of the
// program never work on one request file at the same time.
//
// The contract, for every platform:
// - The lock belongs to one lock handle, opened here for nothing else. It
//   excludes every other lock handle on the same file, in this process or in
//   any other; a second handle of the same process does not share it.
// - It is advisory: reads and writes of the file through other descriptors,
//   of this process or another, are not hindered. (POSIX: flock. Windows:
//   LockFileEx on a byte range beyond the end of any request file, so that
//   the program's own reads and writes of the file stay free.)
// - While a lock handle is open the file can be renamed and deleted (Windows:
//   the handle is opened with FILE_SHARE_DELETE as well as read and write
//   sharing, and without delete access of its own). The handle stays on the
//   file under its new name.
// - A lock handle is never inherited by a child process; closing the handle,
//   or the end of the process however it ends, releases the lock.
namespace platform {

// Opens the file at path to hold its lock: a lock handle, or -1 when the file
// cannot be opened. With createMissing a missing file is created empty, and
// created (when not null) tells whether this call created it.
[[nodiscard]] int openLockHandle(const char* path, bool createMissing, bool* created);

enum LockResult {
  lockTaken = 1,  // the handle now holds the exclusive lock
  lockBusy = 0,   // another handle holds it
  lockError = -1  // the lock cannot be taken on this handle or file
};

// Takes the exclusive lock if no other handle holds it; never waits (the
// caller's wait decides how often it tries again).
[[nodiscard]] LockResult lockExclusive(int handle);

// True when path names the very file the handle is open on: false once the
// file has been renamed or deleted, or when path names another file.
[[nodiscard]] bool isSameFile(int handle, const char* path);

// Releases the lock, if held, and closes the handle.
void closeLockHandle(int handle);

enum LockProbe {
  probeFree = 0,     // no handle held the exclusive lock
  probeHeld = 1,     // another handle holds it: a run is working on the file
  probeMissing = 2,  // no file under that name (any more)
  probeError = -1    // the file cannot be opened or probed; lastErrorText says why
};

// Whether a run holds the file's exclusive lock, for a reader that only
// looks: a shared lock is tried once, without waiting, and let go at once.
// A run that asks for the lock at that instant finds it busy and simply
// tries again at its next retry.
LockProbe probeLock(const char* path);

}  // namespace platform

#endif
