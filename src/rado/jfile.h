// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JFILE_H
#define RADO_JFILE_H

#include "rado/jarray.h"
#include "rado/jobject.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

class File;

// Decides which names File::list keeps.
class FilenameFilter {
 public:
  virtual ~FilenameFilter() = default;
  virtual bool accept(const File* directory, const String* name) = 0;
};

// A file or directory named by its path. Answers questions about it and
// creates, renames and deletes it; it never holds the file open. The path of
// a File ends with a separator only when its name part does.
class File : public Object {
 public:
  // The platform's path separator, "/" here, "\\" on Windows.
  static const char16_t separator[];
  static const char16_t separatorChar;
  // Whether c separates the components of a path: on Windows "/" does as
  // well as "\\". Every split of a path goes by it.
  static bool isSeparator(char16_t c);

  // Each form joins a directory and an optional name with one separator,
  // after dropping the directory's trailing separators.
  explicit File(const char* dir, const char* name = nullptr);
  explicit File(const char16_t* dir, const char16_t* name = nullptr);
  File(const File& dir, const char16_t* name);
  File(const File& dir, const String& name);
  explicit File(const String& dir, const char16_t* name = nullptr);
  File(const String& dir, const String& name);
  File(const File& other);
  File& operator=(const File& other);
  ~File() override;

  Object* clone() const override;
  bool equals(const Object* other) const override;
  int hashCode() const override;
  String toString() const override;
  const Class* getClass() const override;

  // The text after the last separator; the whole path when there is none.
  virtual String getName() const;
  virtual String getPath() const;
  // The path, prefixed with the current directory when it is relative;
  // empty when the current directory is unknown.
  virtual String getAbsolutePath() const;
  // The full path with "." and ".." resolved; empty on failure.
  virtual String getCanonicalPath() const;
  // The path up to and including its last separator; empty when there is
  // none or the path is a bare root.
  virtual String getParent() const;
  virtual bool exists() const;
  virtual bool canWrite() const;
  virtual bool canRead() const;
  virtual bool isFile() const;
  virtual bool isDirectory() const;
  // "/x", "\x" and "C:\x" are absolute.
  virtual bool isAbsolute() const;
  // Seconds since 1970 (UTC); 0 when the path cannot be examined.
  virtual int lastAccessTime() const;
  // Size in bytes; 0 when the path cannot be examined.
  virtual int length() const;
  virtual platform::Result mkdir() const;
  // On success this File takes dest's path. Renaming onto the same path
  // succeeds without touching the file system. An existing dest is never
  // replaced: the rename fails, and a failed rename writes a level-3 trace
  // line with both paths and the reason.
  virtual platform::Result renameTo(const File& dest);
  // Creates the directory and any missing parents; fails when it exists.
  virtual platform::Result mkdirs() const;
  // The names the filter accepts (all when it is null), in listing order.
  virtual StringArray list(FilenameFilter* filter) const;
  // The entries of the directory in the system's order, without "." and
  // "..", nor any other directory whose name begins with a dot. Empty when
  // the directory cannot be read.
  virtual StringArray list() const;
  // The same with the filter (null: all), for a caller that must tell an
  // empty folder from one that cannot be read: *failure is success, or why
  // the directory exists and could not be read (no rights, too many open
  // files). A directory that does not exist lists nothing and is no failure.
  StringArray list(FilenameFilter* filter, platform::Result* failure) const;
  // Removes a file, or else an empty directory.
  virtual platform::Result deleteFile() const;

  // Seconds since 1970 (UTC) of the last change of the contents; 0 when the
  // path cannot be examined. Reading a file leaves it alone.
  int lastWriteTime() const;
  // The same to the nanosecond, as far as the file system keeps it:
  // nanoseconds since 1970; -1 when the path cannot be examined.
  long long lastWriteNanoseconds() const;
  // True when both name one existing file, however their paths are spelt.
  bool isSameFile(const File& other) const;

 private:
  void setUp(const String& dir, const String* name);

  String path_;
};

#endif
