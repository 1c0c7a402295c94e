// SPDX-License-Identifier: Apache-2.0
#include "rado/jfile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "rado/trace.h"

// The separator as a one-character, null-terminated string, for code that joins paths as text
// rather than by character.
const char16_t File::separator[] = {static_cast<char16_t>(platform::pathSeparator), 0};
const char16_t File::separatorChar = static_cast<char16_t>(platform::pathSeparator);

bool File::isSeparator(char16_t c) {
  // Both separators count, so a path written with either splits the same way in getName, getParent
  // and setUp.
  return c == separatorChar || c == static_cast<char16_t>(platform::otherPathSeparator);
}

namespace {

// Where the last separator of the path stands, or -1.
int lastSeparator(const String& path) {
  // Scans from the end, so for "a/b/c" it stops at index 3.
  for (int i = path.length() - 1; i >= 0; --i) {
    if (File::isSeparator(path.charAt(i))) return i;
  }
  return -1;
}

// Where the first one stands, or -1.
int firstSeparator(const String& path) {
  for (int i = 0; i < path.length(); ++i) {
    if (File::isSeparator(path.charAt(i))) return i;
  }
  return -1;
}

}  // namespace

File::File(const char* dir, const char* name) {
  String n(name);
  // A null name is passed on as a null pointer, not an empty String, so setUp appends no separator
  // and the path is just the directory.
  setUp(String(dir), name != nullptr ? &n : nullptr);
}

File::File(const char16_t* dir, const char16_t* name) {
  String n(name);
  setUp(String(dir), name != nullptr ? &n : nullptr);
}

File::File(const File& dir, const char16_t* name) : Object() {
  String n(name);
  setUp(dir.path_, name != nullptr ? &n : nullptr);
}

File::File(const File& dir, const String& name) : Object() { setUp(dir.path_, &name); }

File::File(const String& dir, const char16_t* name) {
  String n(name);
  setUp(dir, name != nullptr ? &n : nullptr);
}

File::File(const String& dir, const String& name) { setUp(dir, &name); }

File::File(const File& other) : Object(other), path_(other.path_) {}

File& File::operator=(const File& other) {
  path_ = other.path_;
  return *this;
}

File::~File() {}

// Trailing separators of dir are trimmed before joining: dir "a//" with name "b" moves end from 3
// to 1, leaves "a", then gives "a/b".
void File::setUp(const String& dir, const String* name) {
  path_ = dir;
  int end = path_.length();
  while (end > 0 && isSeparator(path_.charAt(end - 1))) --end;
  if (end < path_.length()) path_.removeFrom(end);
  if (name != nullptr) {
    // A separator is added only when something precedes it, so an empty dir with name "b" gives
    // "b", not the absolute "/b".
    if (path_.length() > 0) path_.append(separatorChar);
    path_.append(*name);
  }
}

Object* File::clone() const { return new File(*this); }

// Compares the path text exactly, so two spellings of one file are unequal here; isSameFile asks
// the file system instead.
bool File::equals(const Object* other) const {
  return isSameClass(other) && path_.equals(&static_cast<const File*>(other)->path_);
}

// The hash comes from the path text alone, so equal Files hash alike.
int File::hashCode() const { return path_.hashCode() ^ 0x12D591; }

String File::toString() const { return path_; }

const Class* File::getClass() const { RADO_CLASS_RECORD("File"); }

String File::getName() const {
  int last = lastSeparator(path_);
  // For "/a/b" this gives "b"; a path ending in a separator gives an empty name.
  return last < 0 ? path_ : path_.substring(last + 1);
}

String File::getPath() const { return path_; }

String File::getAbsolutePath() const {
  // Only a relative path is joined to the current directory; "." and ".." stay as written, e.g.
  // "x" with current directory "/home" gives "/home/x".
  if (isAbsolute()) return path_;
  std::string cwd;
  if (!platform::currentDirectory(&cwd)) return String();
  String absolute(cwd.c_str());
  absolute.append(separatorChar).append(path_);
  return absolute;
}

String File::getCanonicalPath() const {
  std::string full;
  // Resolution is left to platform::fullPath on the narrow form of the path.
  if (!platform::fullPath(path_.toMultiByte(), &full)) return String();
  return String(full.c_str());
}

String File::getParent() const {
  int last = lastSeparator(path_);
  if (last < 0) return String();
  // A bare root has no parent.
  if (isAbsolute() && last == path_.length() - 1 && firstSeparator(path_) == last) return String();
  return path_.substring(0, last);
}

bool File::exists() const { return platform::accessPath(path_.toMultiByte(), platform::accessExists); }

bool File::canWrite() const { return platform::accessPath(path_.toMultiByte(), platform::accessWrite); }

bool File::canRead() const { return platform::accessPath(path_.toMultiByte(), platform::accessRead); }

// A regular file: a directory, FIFO or device is none.
bool File::isFile() const {
  platform::FileStatus status;
  // A path that cannot be examined is neither a file nor a directory.
  return platform::statPath(path_.toMultiByte(), &status) && status.isRegular;
}

bool File::isDirectory() const {
  platform::FileStatus status;
  return platform::statPath(path_.toMultiByte(), &status) && status.isDirectory;
}

bool File::isAbsolute() const {
  if (path_.length() == 0) return false;
  char16_t first = path_.charAt(0);
  // A leading "/" or "\\" counts as absolute on every platform.
  if (first == u'/' || first == u'\\') return true;
  // "C:/" only where "/" separates as "\\" does.
  const char16_t third = path_.length() >= 3 ? path_.charAt(2) : 0;
  // A drive form needs at least three characters, so "C:" alone is relative; "C:\\x" is absolute
  // everywhere.
  return path_.length() >= 3 && path_.charAt(1) == u':' &&
         (third == u'\\' || (separatorChar == u'\\' && third == u'/'));
}

int File::lastAccessTime() const {
  platform::FileStatus status;
  if (!platform::statPath(path_.toMultiByte(), &status)) return 0;
  // Callers compare the seconds as unsigned numbers, which holds until 2106.
  return static_cast<int>(static_cast<uint32_t>(status.lastAccessTime));
}

int File::lastWriteTime() const {
  platform::FileStatus status;
  if (!platform::statPath(path_.toMultiByte(), &status)) return 0;
  return static_cast<int>(static_cast<uint32_t>(status.lastWriteTime));
}

long long File::lastWriteNanoseconds() const {
  platform::FileStatus status;
  if (!platform::statPath(path_.toMultiByte(), &status)) return -1;
  // Seconds and nanoseconds are combined into one count, e.g. 2 s and 500 ns give 2000000500; -1
  // keeps failure apart from the moment 0.
  return status.lastWriteTime * 1000000000LL + status.lastWriteNanoseconds;
}

bool File::isSameFile(const File& other) const {
  String otherPath(other.path_);  // its own narrow form, apart from this path's
  return platform::sameFile(path_.toMultiByte(), otherPath.toMultiByte());
}

int File::length() const {
  platform::FileStatus status;
  if (!platform::statPath(path_.toMultiByte(), &status)) return 0;
  // A size beyond the int range reads as the largest int, so that size
  // tests still see a large file.
  return status.size > INT_MAX ? INT_MAX : static_cast<int>(status.size);
}

platform::Result File::mkdir() const { return platform::makeDirectory(path_.toMultiByte()); }

platform::Result File::renameTo(const File& dest) {
  // A default Result is the success value, as list also uses it.
  if (dest.path_ == path_) return platform::Result();
  String to(dest.path_);  // its own narrow form, apart from this path's
  platform::Result renamed = platform::renameNoReplace(path_.toMultiByte(), to.toMultiByte());
  if (!renamed) {
    Trace trace("File::renameTo");
    trace.setLevel(Trace::levelError) << "cannot rename '" << path_ << "' to '" << dest.path_
                                      << "': " << renamed.text().c_str() << "\n";
    return renamed;
  }
  // The path changes only after a successful rename, so a failed one leaves this File naming the
  // source.
  path_ = dest.path_;
  return renamed;
}

platform::Result File::mkdirs() const {
  if (exists()) return platform::Result::fromErrno(EEXIST);
  // The directory itself is tried first; parents are visited only when that fails.
  platform::Result made = mkdir();
  if (made) return made;
  String parent = getParent();
  // With no parent left to create, the failure of mkdir is the answer.
  if (parent.length() == 0) return made;
  // The parent keeps its trailing separator; the File built on it drops it.
  File parentFile(parent);
  platform::Result parentMade = parentFile.mkdirs();
  if (!parentMade) return parentMade;
  // After the parents exist, the directory is tried once more, e.g. for "a/b/c" with only "a"
  // present: "c" fails, "a/b" is made, then "c".
  return mkdir();
}

StringArray File::list(FilenameFilter* filter) const {
  // The reason for a failure is read into a local and dropped.
  platform::Result failure;
  return list(filter, &failure);
}

StringArray File::list(FilenameFilter* filter, platform::Result* failure) const {
  *failure = platform::Result();
  // The directory of an empty path is the root, as "<path>/*" would search.
  String directory(path_);
  if (directory.length() == 0 || !isSeparator(directory.charAt(directory.length() - 1))) {
    directory.append(separatorChar);
  }
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::listDirectory(directory.toMultiByte(), &entries)) {
    // The error is taken before exists() runs, since exists() makes its own calls.
    const platform::Result why = platform::lastError();
    // A directory that does not exist leaves *failure at success and lists nothing.
    if (exists()) *failure = why;
    return StringArray(0);
  }
  // Pointers into entries stay valid because the vector is not changed after the listing.
  std::vector<const platform::DirectoryEntry*> kept;
  for (const platform::DirectoryEntry& entry : entries) {
    // Drops "." and "..", and with them every other dot-directory.
    if (entry.isDirectory && !entry.name.empty() && entry.name[0] == '.') continue;
    kept.push_back(&entry);
  }
  // StringArray has a fixed size, so the kept entries are counted before the array is built.
  StringArray all(static_cast<int>(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) all[static_cast<int>(i)] = String(kept[i]->name.c_str());
  if (filter == nullptr) return all;
  // Each name goes to the filter once; keep remembers the answers for the second pass, e.g. a, b,
  // c with only b accepted gives accepted 1 and names {b}.
  std::vector<bool> keep(static_cast<size_t>(all.length()));
  int accepted = 0;
  for (int i = 0; i < all.length(); ++i) {
    keep[static_cast<size_t>(i)] = filter->accept(this, &all[i]);
    if (keep[static_cast<size_t>(i)]) ++accepted;
  }
  StringArray names(accepted);
  int j = 0;
  for (int i = 0; i < all.length(); ++i) {
    if (keep[static_cast<size_t>(i)]) names[j++] = all[i];
  }
  return names;
}

StringArray File::list() const { return list(nullptr); }

// A symbolic link is removed as a link, whatever it points to: a link to a
// directory, or a dangling one, is no directory to remove.
platform::Result File::deleteFile() const {
  platform::FileStatus status;
  const char* narrow = path_.toMultiByte();
  // A path that is no link and cannot be examined goes to removeDirectory, whose result reports
  // the failure.
  bool file = platform::isSymbolicLink(narrow) || (platform::statPath(narrow, &status) && !status.isDirectory);
  if (file) return platform::removeFile(narrow);
  return platform::removeDirectory(narrow);
}
