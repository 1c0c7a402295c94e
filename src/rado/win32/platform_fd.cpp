// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fd.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <sddl.h>
#include <cerrno>
#include <string>
#include <vector>

#include "rado/jpathrules.h"
#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"
#include "rado/win32/win32_path.h"

namespace platform {

namespace {

// The standard handles start in text mode, which would turn every "\n" of
// "\r\n" into another "\r\n": binary, like every file of the program.
struct BinaryStandardHandles {
  BinaryStandardHandles() {
    for (int fd = 0; fd < 3; ++fd) _setmode(fd, _O_BINARY);
  }
} binaryStandardHandles;

}  // namespace

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// What the system knows of a file: its attributes, volume and index.
bool describe(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, info) != 0;
}

// The entry the path names, itself when it is a link (openLink) or the file
// it leads to.
bool describePath(const char* path, bool openLink, BY_HANDLE_FILE_INFORMATION* info) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (openLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h =
      CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
  bool known = describe(h, info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return known;
}

bool sameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  // Wine reports volume serial 0 for a handle whose file was renamed after
  // it was opened; the file index alone still tells the file.
  bool sameVolume = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber || a.dwVolumeSerialNumber == 0 ||
                    b.dwVolumeSerialNumber == 0;
  return sameVolume && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool isLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// False when the open file is not what the path itself names, or the path is
// a link: a link put in its place between the check and the open is caught.
bool openedWithoutLink(int fd, const char* path) {
  BY_HANDLE_FILE_INFORMATION open;
  BY_HANDLE_FILE_INFORMATION named;
  return describe(handleOf(fd), &open) && describePath(path, true, &named) && !isLink(named.dwFileAttributes) &&
         sameIdentity(open, named);
}

// The current user's security identifier in its text form ("S-1-5-21-..."),
// from the process's token; empty when it cannot be had.
std::string currentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  DWORD size = 0;
  (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> user(size);
  const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  char* text = nullptr;
  if (!known || !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return std::string();
  }
  std::string sid(text);
  LocalFree(text);
  return sid;
}

// Creates a file that only the current user may open, besides the system
// and the administrators, as Windows keeps its own secrets: a protected
// access list (nothing inherited from the folder) with full access for that
// user, for SYSTEM (the account an agent's service runs under by default,
// whose callback reads the request data file) and for the Administrators
// group, in place from the file's first byte. The folder's inherited rights
// would otherwise let every local user read it ("Authenticated Users:
// Modify" in a folder of the system drive's root). A rename within the
// volume keeps it.
int createPrivateFile(const char* path, bool reading) {
  const std::string sid = currentUserSid();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (sid.empty() ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(
          ("D:P(A;;FA;;;" + sid + ")(A;;FA;;;SY)(A;;FA;;;BA)").c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    (void)lastWin32Error();
    return -1;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE | (reading ? GENERIC_READ : 0),
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD failure = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  LocalFree(descriptor);
  if (h == INVALID_HANDLE_VALUE) {
    recordWin32Error(failure);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (reading ? _O_RDWR : _O_WRONLY) | _O_BINARY);
  if (fd < 0) {
    Result cause = lastError();
    CloseHandle(h);
    errno = cause.code();
  }
  return fd;
}

// How long an appending open waits for another appender's turn before it
// writes all the same: a line that may tear is better than a run that hangs
// on its trace.
const int appendTurnMilliseconds = 2000;

// The byte whose lock is an appender's turn: far beyond the end of any log,
// so that it stands in the way of no write.
const DWORD turnOffsetLow = 0xFFFFFFF0u;
const DWORD turnOffsetHigh = 0x7FFFFFFFu;

// Waits, a bounded time, for the exclusive lock of the turn byte; closing
// the handle lets it go.
void takeAppendTurn(HANDLE h) {
  const ULONGLONG deadline = GetTickCount64() + appendTurnMilliseconds;
  for (;;) {
    OVERLAPPED at = {};
    at.Offset = turnOffsetLow;
    at.OffsetHigh = turnOffsetHigh;
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) return;
    const DWORD error = GetLastError();
    if ((error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) || GetTickCount64() >= deadline) return;
    Sleep(1);
  }
}

// A device's name ("NUL", "COM1", "aux.log", "\\.\..."): never opened to
// be written, so that no port or printer is even touched. Refused as a
// device opened for reading is.
bool refusedDevice(const char* path) {
  if (!pathrules::namesDevice(String(path), pathrules::windowsRules)) return false;
  errno = EACCES;
  return true;
}

// Whether the handle is no file of a disk (a device, a pipe): such a handle
// is closed and the open refused.
bool notOnDisk(HANDLE h) { return GetFileType(h) != FILE_TYPE_DISK; }

}  // namespace

// Opens for appending only (FILE_APPEND_DATA without FILE_WRITE_DATA): the
// system then puts every write at the end, as O_APPEND does. (The run
// time's _O_APPEND moves to the end and writes in two steps.) That alone is
// one step on a local NTFS volume, but not on every file system (Wine, some
// network shares), where two runs' lines were seen lost and torn; so each
// appender also takes its turn: an exclusive lock, held from the open to the
// close, on a byte beyond the end. The trace opens its file for each line.
int openAppendOnly(const char* path, bool create) {
  if (refusedDevice(path)) return -1;
  SECURITY_ATTRIBUTES notInherited = {sizeof notInherited, nullptr, FALSE};
  HANDLE h =
      CreateFileW(widePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &notInherited, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    (void)lastWin32Error();
    return -1;
  }
  if (notOnDisk(h)) {
    CloseHandle(h);
    errno = EACCES;
    return -1;
  }
  takeAppendTurn(h);
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    Result cause = lastError();
    CloseHandle(h);
    errno = cause.code();
  }
  return fd;
}

// Opened with CreateFileW rather than the run time's _sopen_s, whose
// _SH_DENYNO shares reading and writing but not deletion: while the program
// holds a file open, another run (or the program itself) may still rename
// or remove it, as on POSIX, and a path of any length can be opened.
int openFile(const char* path, int flags) {
  if (path == nullptr || path[0] == 0) return -1;
  if (faultInjected("open")) return -1;
  bool reading = (flags & openRead) != 0;
  bool writing = (flags & openWrite) != 0;
  bool secret = (flags & openPrivate) != 0;
  bool noFollow = (flags & openNoFollow) != 0;
  bool create = (flags & (openCreate | openExclusive)) != 0;
  // A file for a secret is emptied only once it is known to be a plain file.
  bool truncate = (flags & openTruncate) != 0 && !secret;
  // Binary: CR LF and 0x1A are bytes like any other.
  int oflags = _O_BINARY;
  DWORD access = 0;
  if (reading && writing) {
    oflags |= _O_RDWR;
    access = GENERIC_READ | GENERIC_WRITE;
  } else if (writing) {
    oflags |= _O_WRONLY;
    access = GENERIC_WRITE;
  } else {
    oflags |= _O_RDONLY;
    access = GENERIC_READ;
  }
  if (flags & openAppend) oflags |= _O_APPEND;
  const bool plainAppend =
      (flags & (openAppend | openRead | openTruncate | openExclusive | openPrivate | openNoFollow)) == openAppend;
  if (plainAppend && writing) return openAppendOnly(path, (flags & openCreate) != 0);
  if (writing && refusedDevice(path)) return -1;
  const std::wstring name = widePath(path);
  // Checked before the open too, so that a dangling link never makes the
  // file it points to.
  if (noFollow && isLink(GetFileAttributesW(name.c_str()))) {
    errno = EACCES;
    return -1;
  }
  // A link there is an existing name too, even one that leads nowhere.
  if ((flags & openExclusive) && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    errno = EEXIST;
    return -1;
  }
  // A new file for a secret gets an access list of its own. (An existing one
  // keeps its own: the data file is only ever made new and renamed in place.)
  if (secret && (flags & openExclusive)) return createPrivateFile(path, reading);
  DWORD disposition = OPEN_EXISTING;
  if (flags & openExclusive) {
    disposition = CREATE_NEW;
  } else if (create) {
    disposition = truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if (truncate) {
    disposition = TRUNCATE_EXISTING;
  }
  // Not inherited: only a child's three standard handles ever reach it.
  SECURITY_ATTRIBUTES notInherited = {sizeof notInherited, nullptr, FALSE};
  HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &notInherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    (void)lastWin32Error();
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), oflags);
  if (fd < 0) {
    Result cause = lastError();
    CloseHandle(h);
    errno = cause.code();
    return -1;
  }
  bool refused = noFollow && !openedWithoutLink(fd, path);
  // Read and write plain files only: no device such as "NUL" or "CON",
  // which would take the bytes and keep no file. (A folder is refused by the
  // open itself.)
  if (!refused) {
    refused = notOnDisk(h);
    if (!refused && secret && (flags & openTruncate)) refused = _chsize_s(fd, 0) != 0;
  }
  if (refused) {
    _close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool namesOpenFile(int fd, const char* path) {
  BY_HANDLE_FILE_INFORMATION open;
  BY_HANDLE_FILE_INFORMATION named;
  if (fd < 0 || path == nullptr || path[0] == 0) return false;
  return describe(handleOf(fd), &open) && describePath(path, false, &named) && sameIdentity(open, named);
}

int readFd(int fd, void* buffer, int length) {
  if (fd < 0 || length < 0) return -1;
  if (faultInjected("read")) return -1;
  clearRunTimeError();
  int n = _read(fd, buffer, static_cast<unsigned>(length));
  if (n < 0) (void)lastRunTimeError();
  return n;
}

Result writeFd(int fd, const void* buffer, int length) {
  if (fd < 0 || length < 0) return Result::fromErrno(EBADF);
  if (faultInjected("write")) return lastError();
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < length) {
    clearRunTimeError();
    int n = _write(fd, p + done, static_cast<unsigned>(length - done));
    if (n < 0) return lastRunTimeError();
    // A full disk takes what fits and reports nothing for the rest.
    if (n == 0) return win32Failure(ERROR_DISK_FULL);
    done += n;
  }
  return Result();
}

long long seekFd(int fd, long long offset, SeekFrom from) {
  if (fd < 0) return -1;
  int whence = from == seekSet ? SEEK_SET : from == seekCurrent ? SEEK_CUR : SEEK_END;
  long long r = _lseeki64(fd, offset, whence);
  return r < 0 ? -1 : r;
}

long long sizeOfFd(int fd) {
  struct _stati64 st;
  if (fd < 0 || _fstati64(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

int dupFd(int fd) {
  if (fd < 0) return -1;
  int copy = _dup(fd);
  // The run time makes the copy inheritable; like every handle of ours, it is not.
  if (copy >= 0) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(copy));
    if (h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  }
  return copy;
}

Result closeFd(int fd) {
  if (fd < 0) return Result();
  if (faultInjected("close")) {
    const Result injected = lastError();
    _close(fd);
    return injected;
  }
  clearRunTimeError();
  if (_close(fd) != 0) return lastRunTimeError();
  return Result();
}

}  // namespace platform
