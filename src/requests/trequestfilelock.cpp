// SPDX-License-Identifier: Apache-2.0
#include "requests/trequestfilelock.h"

#include "rado/jfile.h"
#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "rado/platform_lock.h"
#include "rado/platform_time.h"
#include "rado/trace.h"

TRequestFileLock::TRequestFileLock() : handle_(-1), created_(false) {}

TRequestFileLock::~TRequestFileLock() { release(); }

TRequestFileLock::Result TRequestFileLock::acquire(const File& file, bool create, int waitSeconds) {
  release();
  failure_.clear();
  path_ = file.getPath();
  const char* path = path_.toMultiByte();
  const long long waitMilliseconds = waitSeconds > 0 ? static_cast<long long>(waitSeconds) * 1000 : 0;
  const long long deadline = platform::monotonicMilliseconds() + waitMilliseconds;
  for (;;) {
    bool created = false;
    int handle = platform::openLockHandle(path, create, &created);
    if (handle < 0) {
      failure_ = platform::lastErrorText();
      // A dangling link is no file that another run renamed away.
      return create || File(path_).exists() || platform::isSymbolicLink(path) ? failed : gone;
    }
    long long left = deadline - platform::monotonicMilliseconds();
    if (left < 0) left = 0;
    const platform::LockResult taken =
        platform::lockExclusive(handle, left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left));
    if (taken != platform::lockTaken) {
      if (taken != platform::lockBusy) failure_ = platform::lastErrorText();
      platform::closeLockHandle(handle);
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
