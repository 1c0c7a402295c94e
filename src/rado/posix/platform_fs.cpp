// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fs.h"

#include "rado/platform_fault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

const char pathSeparator = '/';
const char otherPathSeparator = '/';

namespace {

bool usable(const char* path) { return path != nullptr && path[0] != 0; }

// The kernel's RENAME_NOREPLACE, which older C libraries do not declare.
const unsigned renameNoReplaceFlag = 1;

// Drops the last component of an absolute path ("/a/b" -> "/a", "/a" -> "/").
void dropLastComponent(std::string* path) {
  std::string::size_type slash = path->find_last_of('/');
  if (slash == std::string::npos || slash == 0) {
    *path = "/";
  } else {
    path->erase(slash);
  }
}

void appendComponent(std::string* path, const std::string& name) {
  if (path->empty() || path->back() != '/') path->push_back('/');
  path->append(name);
}

}  // namespace

bool accessPath(const char* path, AccessMode mode) {
  if (!usable(path)) return false;
  int how = mode == accessWrite ? W_OK : mode == accessRead ? R_OK : F_OK;
  return ::access(path, how) == 0;
}

bool statPath(const char* path, FileStatus* status) {
  struct stat st;
  if (!usable(path) || ::stat(path, &st) != 0) return false;
  status->isDirectory = S_ISDIR(st.st_mode);
  status->isRegular = S_ISREG(st.st_mode);
  status->size = static_cast<long long>(st.st_size);
  status->lastAccessTime = static_cast<long long>(st.st_atime);
  status->lastWriteTime = static_cast<long long>(st.st_mtim.tv_sec);
  status->lastWriteNanoseconds = static_cast<int>(st.st_mtim.tv_nsec);
  return true;
}

Result makeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  return resultOf(::mkdir(path, 0777) == 0);
}

Result removeDirectory(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  return resultOf(::rmdir(path) == 0);
}

// Files only, as remove is on the other platform: a directory is never taken.
Result removeFile(const char* path) {
  if (!usable(path)) return Result::fromErrno(ENOENT);
  if (faultInjected("remove")) return lastError();
  return resultOf(::unlink(path) == 0);
}

// renameat2 with RENAME_NOREPLACE; where the kernel or the file system
// lacks it, a hard link under the new name, which fails on an existing
// entry, and then the removal of the old name.
Result renameNoReplace(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, renameNoReplaceFlag) == 0) return Result();
  if (errno != ENOSYS && errno != EINVAL && errno != ENOTSUP) return lastError();
#endif
  if (::link(from, to) != 0) return lastError();
  if (::unlink(from) == 0) return Result();
  Result cause = lastError();
  // Back to the one old name; the first failure is the one to report.
  (void)::unlink(to);
  return cause;
}

Result renameReplacing(const char* from, const char* to) {
  if (!usable(from) || !usable(to)) return Result::fromErrno(ENOENT);
  if (faultInjected("rename")) return lastError();
  return resultOf(::rename(from, to) == 0);
}

bool sameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  if (!usable(a) || !usable(b) || ::stat(a, &first) != 0 || ::stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isSymbolicLink(const char* path) {
  struct stat st;
  return usable(path) && ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool currentDirectory(std::string* directory) {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      directory->assign(buffer.data());
      return true;
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

bool fullPath(const char* path, std::string* full) {
  if (!usable(path)) return false;
  std::string rest;
  if (path[0] != '/') {
    if (!currentDirectory(&rest)) return false;
    rest.push_back('/');
  }
  rest.append(path);

  // Resolve component by component while the path exists; from the first
  // missing component on, "." and ".." are applied to the text alone.
  std::string resolved = "/";
  bool existing = true;
  std::string::size_type pos = 0;
  while (pos <= rest.size()) {
    std::string::size_type end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      dropLastComponent(&resolved);
      continue;
    }
    appendComponent(&resolved, name);
    if (existing) {
      char* real = ::realpath(resolved.c_str(), nullptr);
      if (real != nullptr) {
        resolved = real;
        std::free(real);
      } else {
        existing = false;
      }
    }
  }
  *full = resolved;
  return true;
}

bool listDirectory(const char* path, std::vector<DirectoryEntry>* entries) {
  if (!usable(path)) return false;
  // Opened by hand so that the descriptor is close-on-exec from birth.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const LastErrorKept kept;
    ::close(fd);
    return false;
  }
  std::string base(path);
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // The end, or a failed read: a part of the listing is no listing.
      if (errno == 0) break;
      const LastErrorKept kept;
      ::closedir(dir);
      return false;
    }
    DirectoryEntry item;
    item.name = entry->d_name;
    if (entry->d_type == DT_DIR) {
      item.isDirectory = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // Ask stat when the directory does not say, and follow links.
      std::string full = base;
      appendComponent(&full, item.name);
      struct stat st;
      item.isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
      item.isDirectory = false;
    }
    entries->push_back(item);
  }
  ::closedir(dir);
  return true;
}

}  // namespace platform
