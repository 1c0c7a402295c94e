// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fs.h"

#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"

namespace platform {

const char pathSeparator = '\\';
const char otherPathSeparator = '/';

namespace {

bool usable(const char* path) { return path != nullptr && path[0] != 0; }

// The file's identity: its volume and its index on it.
bool identify(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return known;
}

}  // namespace

bool accessPath(const char* path, AccessMode mode) {
  return usable(path) && _access(path, static_cast<int>(mode)) == 0;
}

bool statPath(const char* path, FileStatus* status) {
  struct _stati64 st;
  if (!usable(path) || _stati64(path, &st) != 0) return false;
  status->isDirectory = (st.st_mode & _S_IFMT) == _S_IFDIR;
  status->isRegular = (st.st_mode & _S_IFMT) == _S_IFREG;
  status->size = static_cast<long long>(st.st_size);
  status->lastAccessTime = static_cast<long long>(st.st_atime);
  status->lastWriteTime = static_cast<long long>(st.st_mtime);
  return true;
}

namespace {

// The C run time's call, with the system's reason for its failure.
Result runTimeResult(int status) { return status == 0 ? Result() : lastRunTimeError(); }

}  // namespace

Result makeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  clearRunTimeError();
  return runTimeResult(_mkdir(path));
}

Result removeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  clearRunTimeError();
  return runTimeResult(_rmdir(path));
}

// Files only: a directory is never taken. A link to a directory is itself
// a directory entry, which only the directory call removes. DeleteFileA
// rather than remove: its failure keeps the system's reason, such as a
// sharing violation when another program holds the file open.
Result removeFile(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  if (isSymbolicLink(path)) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      clearRunTimeError();
      return runTimeResult(_rmdir(path));
    }
  }
  if (DeleteFileA(path) != 0) return Result();
  return lastWin32Error();
}

// Without MOVEFILE_REPLACE_EXISTING the system refuses an existing "to" in
// the same step as the rename.
Result renameNoReplace(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
  // Written through, as below: the new name is on the disk when the call
  // returns.
  if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) != 0) return Result();
  return lastWin32Error();
}

// Written through: the call returns once the new name is on the disk.
Result renameReplacing(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return Result();
  return lastWin32Error();
}

bool sameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!usable(a) || !usable(b) || !identify(a, &first) || !identify(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// A symbolic link or a junction: a reparse point that stands for another name.
bool isSymbolicLink(const char* path) {
  if (!usable(path)) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

bool currentDirectory(std::string* directory) {
  char* cwd = _getcwd(nullptr, 0);
  if (cwd == nullptr) return false;
  directory->assign(cwd);
  std::free(cwd);
  return true;
}

bool fullPath(const char* path, std::string* full) {
  if (!usable(path)) return false;
  char buffer[_MAX_PATH];
  if (_fullpath(buffer, path, sizeof buffer) == nullptr) return false;
  full->assign(buffer);
  return true;
}

bool listDirectory(const char* path, std::vector<DirectoryEntry>* entries) {
  if (!usable(path)) return false;
  std::string pattern(path);
  char last = pattern.back();
  if (last != '\\' && last != '/') pattern.push_back('\\');
  pattern.push_back('*');
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // A directory without any entry (a drive's root can be one) lists nothing.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    DirectoryEntry item;
    item.name = found.cFileName;
    item.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries->push_back(item);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

}  // namespace platform
