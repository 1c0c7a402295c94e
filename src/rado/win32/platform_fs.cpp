#include "rado/platform_fs.h"

#include <cstdio>
#include <cstdlib>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

namespace platform {

const char pathSeparator = '\\';

namespace {

bool usable(const char* path) { return path != nullptr && path[0] != 0; }

}  // namespace

bool accessPath(const char* path, AccessMode mode) {
  return usable(path) && _access(path, static_cast<int>(mode)) == 0;
}

bool statPath(const char* path, FileStatus* status) {
  struct _stati64 st;
  if (!usable(path) || _stati64(path, &st) != 0) return false;
  status->isDirectory = (st.st_mode & _S_IFMT) == _S_IFDIR;
  status->size = static_cast<long long>(st.st_size);
  status->lastAccessTime = static_cast<long long>(st.st_atime);
  return true;
}

bool makeDirectory(const char* path) { return usable(path) && _mkdir(path) == 0; }

bool removeDirectory(const char* path) { return usable(path) && _rmdir(path) == 0; }

bool removeFile(const char* path) { return usable(path) && std::remove(path) == 0; }

// Never replaces: an existing destination makes the rename fail.
bool renamePath(const char* from, const char* to) {
  return usable(from) && usable(to) && MoveFileExA(from, to, 0) != 0;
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
