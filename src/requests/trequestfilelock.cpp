// SPDX-License-Identifier: Apache-2.0
#include "requests/trequestfilelock.h"

#include "rado/jfile.h"
#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "rado/platform_lock.h"
#include "rado/platform_signal.h"
#include "rado/platform_time.h"
#include "rado/trace.h"
#include "requests/runstop.h"

namespace {

// The first pause of a wait, and the longest: a short hold costs little,
// and a long one is tried a few times a second.
const int firstPauseMilliseconds = 10;
const int longestPauseMilliseconds = 200;

}  // namespace

TRequestFileWait::TRequestFileWait(int waitSeconds, bool endsOnStop)
    : deadline_(platform::monotonicMilliseconds() + (waitSeconds > 0 ? waitSeconds * 1000LL : 0)),
      pauseMilliseconds_(firstPauseMilliseconds),
      endsOnStop_(endsOnStop) {}

bool TRequestFileWait::pause() {
  const long long left = deadline_ - platform::monotonicMilliseconds();
  if (left <= 0 || (endsOnStop_ && runStopped())) return false;
  const int milliseconds = left < pauseMilliseconds_ ? static_cast<int>(left) : pauseMilliseconds_;
  if (endsOnStop_) {
    if (platform::sleepUnlessStopped(milliseconds)) return !runStopped();
  } else {
    platform::sleepMilliseconds(milliseconds);
  }
  pauseMilliseconds_ =
      pauseMilliseconds_ * 2 > longestPauseMilliseconds ? longestPauseMilliseconds : pauseMilliseconds_ * 2;
  return true;
}

TRequestFileLock::TRequestFileLock() : handle_(-1), created_(false) {}

TRequestFileLock::~TRequestFileLock() { release(); }

TRequestFileLock::Result TRequestFileLock::acquire(const File& file, bool create, int waitSeconds) {
  release();
  failure_.clear();
  path_ = file.getPath();
  const char* path = path_.toMultiByte();
  // Another run's lock is waited for; a stop request ends the wait.
  TRequestFileWait wait(waitSeconds, true);
  for (;;) {
    bool created = false;
    int handle = platform::openLockHandle(path, create, &created);
    if (handle < 0) {
      const platform::Result cause = platform::lastError();
      if (cause.isSharingConflict() && wait.pause()) continue;
      failure_ = cause.text();
      // A dangling link is no file that another run renamed away.
      return create || File(path_).exists() || platform::isSymbolicLink(path) ? failed : gone;
    }
    const platform::LockResult taken = platform::lockExclusive(handle);
    if (taken != platform::lockTaken) {
      if (taken != platform::lockBusy) failure_ = platform::lastErrorText();
      platform::closeLockHandle(handle);
      if (taken == platform::lockBusy && wait.pause()) continue;
      return taken == platform::lockBusy ? busy : failed;
    }
    if (platform::isSameFile(handle, path)) {
      handle_ = handle;
      created_ = created;
      return locked;
    }
    // The holder renamed the file before it let the lock go.
    platform::closeLockHandle(handle);
    if (!create) return gone;
  }
}

void TRequestFileLock::deleteIfCreatedEmpty() {
  const File file(path_);
  if (handle_ >= 0 && created_ && platform::isSameFile(handle_, path_.toMultiByte()) && file.length() == 0) {
    const platform::Result removed = file.deleteFile();
    if (!removed) {
      Trace trace("TRequestFileLock::deleteIfCreatedEmpty");
      trace.setLevel(Trace::levelError)
          << "cannot remove the empty file '" << path_ << "': " << removed.text().c_str() << "\n";
    }
  }
  created_ = false;
}

void TRequestFileLock::release() {
  if (handle_ >= 0) platform::closeLockHandle(handle_);
  handle_ = -1;
  created_ = false;
}
