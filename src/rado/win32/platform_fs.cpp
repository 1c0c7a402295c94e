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
#include <cstring>
#include <string>

#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"
#include "rado/win32/win32_path.h"

namespace platform {

const char pathSeparator = '\\';
const char otherPathSeparator = '/';

namespace {

// Below this length every call takes the path as it is.
const size_t longPathLength = MAX_PATH - 12;

std::wstring wide(const char* text, size_t length) {
  if (length == 0) return std::wstring();
  const int size = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::wstring out(size > 0 ? static_cast<size_t>(size) : 0, L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &out[0], size);
  return out;
}

// GetFullPathNameW's answer: "." and ".." resolved, "/" made "\", a relative
// path joined to the current folder; false when the system cannot make one.
bool fullWide(const std::wstring& path, std::wstring* full) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  full->assign(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &(*full)[0], nullptr);
  if (length == 0 || length >= size) return false;
  full->resize(length);
  return true;
}

}  // namespace

std::wstring widePath(const char* path) {
  if (path == nullptr) return std::wstring();
  std::wstring plain = wide(path, std::strlen(path));
  // "\\?\..." and "\\.\..." are taken as they are, as the system takes them.
  if (plain.size() < longPathLength || plain.rfind(L"\\\\?\\", 0) == 0 || plain.rfind(L"\\\\.\\", 0) == 0) {
    return plain;
  }
  std::wstring full;
  if (!fullWide(plain, &full)) return plain;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string narrowPath(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return std::string();
  const int size = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, path, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

namespace {

bool usable(const char* path) { return path != nullptr && path[0] != 0; }

// The file's identity: its volume and its index on it.
bool identify(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return known;
}

}  // namespace

bool accessPath(const char* path, AccessMode mode) {
  if (!usable(path)) return false;
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // As the C run time answers: a read-only file cannot be written; a
  // folder can be written to whatever its attribute.
  return mode != accessWrite || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

namespace {

// Seconds since 1970 of a file time (100-nanosecond steps since 1601).
long long unixSeconds(const FILETIME& time) {
  const unsigned long long steps =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<long long>(steps / 10000000ULL) - 11644473600LL;
}

// The nanoseconds within the second of unixSeconds.
int nanosecondsWithinSecond(const FILETIME& time) {
  const unsigned long long steps =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int>(steps % 10000000ULL) * 100;
}

}  // namespace

// What a link leads to, as the C library's stat tells it. A plain name is
// asked without opening it: under Wine an open counts as the file's last
// access.
bool statPath(const char* path, FileStatus* status) {
  if (!usable(path)) return false;
  const std::wstring name = widePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  BY_HANDLE_FILE_INFORMATION info;
  bool regular = false;
  if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) != 0 &&
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    info.dwFileAttributes = data.dwFileAttributes;
    info.nFileSizeHigh = data.nFileSizeHigh;
    info.nFileSizeLow = data.nFileSizeLow;
    info.ftLastAccessTime = data.ftLastAccessTime;
    info.ftLastWriteTime = data.ftLastWriteTime;
    regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  } else {
    // A link, followed by the open; or a device, which only a handle tells.
    HANDLE h =
        CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    regular = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!known) return false;
  }
  status->isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status->isRegular = !status->isDirectory && regular;
  status->size =
      static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  status->lastAccessTime = unixSeconds(info.ftLastAccessTime);
  status->lastWriteTime = unixSeconds(info.ftLastWriteTime);
  status->lastWriteNanoseconds = nanosecondsWithinSecond(info.ftLastWriteTime);
  return true;
}

Result makeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  return CreateDirectoryW(widePath(path).c_str(), nullptr) != 0 ? Result() : lastWin32Error();
}

Result removeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  return RemoveDirectoryW(widePath(path).c_str()) != 0 ? Result() : lastWin32Error();
}

// Files only: a directory is never taken. A link to a directory is itself
// a directory entry, which only the directory call removes. DeleteFileA
// rather than remove: its failure keeps the system's reason, such as a
// sharing violation when another program holds the file open.
Result removeFile(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  const std::wstring name = widePath(path);
  if (isSymbolicLink(path)) {
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return RemoveDirectoryW(name.c_str()) != 0 ? Result() : lastWin32Error();
    }
  }
  if (DeleteFileW(name.c_str()) != 0) return Result();
  return lastWin32Error();
}

// Without MOVEFILE_REPLACE_EXISTING the system refuses an existing "to" in
// the same step as the rename.
Result renameNoReplace(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
  // Written through, as below: the new name is on the disk when the call
  // returns.
  if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0) return Result();
  return lastWin32Error();
}

// Written through: the call returns once the new name is on the disk.
Result renameReplacing(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
  if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return Result();
  }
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
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widePath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// The wide call, so that a current folder of any length comes back whole:
// the "A" call and _getcwd stop at MAX_PATH.
bool currentDirectory(std::string* directory) {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return false;
  std::wstring folder(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, &folder[0]);
  if (length == 0 || length >= size) return false;
  folder.resize(length);
  directory->assign(narrowPath(folder.c_str()));
  return true;
}

bool fullPath(const char* path, std::string* full) {
  if (!usable(path)) return false;
  // Wide, so that a path of any length is made full: the "A" call stops at
  // MAX_PATH.
  std::wstring buffer;
  if (!fullWide(widePath(path), &buffer)) return false;
  // Given back in the form the caller wrote it: without "\\?\" unless it
  // had one.
  if (std::strncmp(path, "\\\\?\\", 4) != 0) {
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      buffer = L"\\\\" + buffer.substr(8);
    } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
      buffer = buffer.substr(4);
    }
  }
  full->assign(narrowPath(buffer.c_str()));
  return true;
}

bool listDirectory(const char* path, std::vector<DirectoryEntry>* entries) {
  if (!usable(path)) return false;
  std::string pattern(path);
  char last = pattern.back();
  if (last != '\\' && last != '/') pattern.push_back('\\');
  pattern.push_back('*');
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widePath(pattern.c_str()).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // A directory without any entry (a drive's root can be one) lists nothing.
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;
    recordWin32Error(code);
    return false;
  }
  do {
    DirectoryEntry item;
    item.name = narrowPath(found.cFileName);
    item.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries->push_back(item);
  } while (FindNextFileW(search, &found));
  // The end, or a failed read: a part of the listing is no listing.
  const DWORD code = GetLastError();
  FindClose(search);
  if (code == ERROR_NO_MORE_FILES) return true;
  recordWin32Error(code);
  return false;
}

}  // namespace platform
