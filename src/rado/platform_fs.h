// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_FS_H
#define RADO_PLATFORM_FS_H

#include "rado/platform_error.h"

#include <string>
#include <vector>

// File-system service: the path calls behind File. Paths are narrow text as
// File hands them over. The questions (access, status, same file, link)
// answer false on failure; the actions return a Result.
namespace platform {

// Separator of the components of a local path.
extern const char pathSeparator;
// The other character that separates them: "/" on Windows, which takes both
// (Z:/kov/... as well as Z:\kov\...); "/" again on POSIX.
extern const char otherPathSeparator;

// Access checks for accessPath, in the C library's numbering.
enum AccessMode { accessExists = 0, accessWrite = 2, accessRead = 4 };

struct FileStatus {
  bool isDirectory;
  bool isRegular;            // a plain file: no directory, FIFO, device or socket
  long long size;            // bytes
  long long lastAccessTime;  // seconds since 1 January 1970, UTC
  long long lastWriteTime;   // of the last change of the contents, likewise
  // The nanoseconds within that second, as far as the file system keeps
  // them (Windows: in steps of 100).
  int lastWriteNanoseconds;
};

// True when the path exists and allows the access asked for.
[[nodiscard]] bool accessPath(const char* path, AccessMode mode);
// Fills status and returns true when the path can be examined.
[[nodiscard]] bool statPath(const char* path, FileStatus* status);
// Creates one directory (mode 0777 less the umask).
Result makeDirectory(const char* path);
// Removes an empty directory.
Result removeDirectory(const char* path);
// Removes a file, or a symbolic link itself, whatever it points to (a
// directory, or nothing).
Result removeFile(const char* path);
// Renames or moves a file, and never onto an existing entry: when "to"
// exists the call fails and both stay as they were. The check and the rename
// are one step, so no file that appears meanwhile is replaced either. The
// failure says why, "File exists" when "to" was there.
Result renameNoReplace(const char* from, const char* to);
// Renames or moves a file onto "to", replacing a file (or a link itself)
// there in one step: whoever opens "to" meanwhile finds the old file or the
// new one, never none. Fails when "to" is a directory, and on Windows when
// another program holds "to" open without sharing its deletion; on failure
// both stay as they were.
Result renameReplacing(const char* from, const char* to);
// True when both paths name one existing entry, however spelt: through
// links, "." and "..", or as two hard links of one file.
[[nodiscard]] bool sameFile(const char* a, const char* b);
// True when the path itself is a symbolic link (links to directories and
// dangling links included); the link is not followed.
[[nodiscard]] bool isSymbolicLink(const char* path);
// The process's current directory; false when it cannot be obtained.
[[nodiscard]] bool currentDirectory(std::string* directory);
// The absolute form of path with "." and ".." and links of its existing part
// resolved; the part that does not exist yet is appended as written.
[[nodiscard]] bool fullPath(const char* path, std::string* full);

struct DirectoryEntry {
  std::string name;
  bool isDirectory;
};
// Every entry of the directory, "." and ".." included, in the order the
// system gives; false when the directory cannot be read whole (lastError
// () tells why).
[[nodiscard]] bool listDirectory(const char* path, std::vector<DirectoryEntry>* entries);

}  // namespace platform

#endif
