// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cerrno>

#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"
#include "rado/win32/win32_path.h"

namespace platform {

namespace {

// The locked byte lies far beyond the end of any request file, so that the
// lock never stands in the way of the program's own reads and writes of the
// file through its other descriptors.
const DWORD lockOffsetLow = 0xFFFFFFF0u;
const DWORD lockOffsetHigh = 0x7FFFFFFFu;

HANDLE handleOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Rename and delete stay possible while the handle is open: it shares
// everything and asks for no delete access itself.
HANDLE openShared(const char* path, DWORD access, DWORD disposition, DWORD flags) {
  SECURITY_ATTRIBUTES notInherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  return CreateFileW(widePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &notInherited, disposition, flags, nullptr);
}

bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

int openLockHandle(const char* path, bool createMissing, bool* created) {
  if (created != nullptr) *created = false;
  if (path == nullptr || path[0] == 0) return -1;
  if (faultInjected("open")) return -1;
  // Read and write access, as the POSIX twin asks for; a reparse point (a
  // symbolic link, a junction) is opened itself and refused, never followed.
  HANDLE handle = openShared(path, GENERIC_READ | GENERIC_WRITE, createMissing ? OPEN_ALWAYS : OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    (void)lastWin32Error();
    return -1;
  }
  const bool existed = createMissing && GetLastError() == ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !identityOf(handle, info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(handle);
    recordWin32Error(ERROR_CANT_ACCESS_FILE);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return -1;
  }
  if (created != nullptr) *created = createMissing && !existed;
  return fd;
}

LockResult lockExclusive(int handle) {
  HANDLE file = handleOf(handle);
  if (file == INVALID_HANDLE_VALUE) return lockError;
  if (faultInjected("lock")) return lastError().code() == ERROR_SHARING_VIOLATION ? lockBusy : lockError;
  OVERLAPPED at = {};
  at.Offset = lockOffsetLow;
  at.OffsetHigh = lockOffsetHigh;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) return lockTaken;
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return lockBusy;
  recordWin32Error(error);
  return lockError;
}

bool isSameFile(int handle, const char* path) {
  if (path == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION open;
  BY_HANDLE_FILE_INFORMATION named;
  if (!identityOf(handleOf(handle), open)) return false;
  HANDLE other = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  const bool known = identityOf(other, named);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  // Wine reports volume serial 0 for a handle whose file was renamed after
  // it was opened; the file index alone still tells the file.
  const bool sameVolume = open.dwVolumeSerialNumber == named.dwVolumeSerialNumber ||
                          open.dwVolumeSerialNumber == 0 || named.dwVolumeSerialNumber == 0;
  return known && sameVolume && open.nFileIndexHigh == named.nFileIndexHigh &&
         open.nFileIndexLow == named.nFileIndexLow;
}

void closeLockHandle(int handle) {
  HANDLE file = handleOf(handle);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at = {};
  at.Offset = lockOffsetLow;
  at.OffsetHigh = lockOffsetHigh;
  UnlockFileEx(file, 0, 1, 0, &at);  // fails harmlessly when not held
  _close(handle);
}

LockProbe probeLock(const char* path) {
  if (path == nullptr || path[0] == 0) return probeError;
  HANDLE file = openShared(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? probeMissing : probeError;
  }
  LockProbe result = probeError;
  errno = EINVAL;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    OVERLAPPED at = {};
    at.Offset = lockOffsetLow;
    at.OffsetHigh = lockOffsetHigh;
    // Shared: it excludes only a run's exclusive lock, and is let go at once.
    if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
      UnlockFileEx(file, 0, 1, 0, &at);
      result = probeFree;
    } else if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
      result = probeHeld;
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace platform
