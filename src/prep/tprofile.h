// SPDX-License-Identifier: Apache-2.0
#ifndef PREP_TPROFILE_H
#define PREP_TPROFILE_H

#include <string>
#include <vector>

#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jobject.h"
#include "rado/jrandomaccessfile.h"
#include "rado/jstring.h"
#include "rado/jvector.h"
#include "rado/platform_error.h"

// One line of a profile section: "key = value", or a line without "=" (empty
// key, the whole line as value). Both parts are kept trimmed.
class TProfileEntry : public Object {
 public:
  TProfileEntry(const String& key, const String& value);

  const String& getKey() const { return key_; }
  const String& getValue() const { return value_; }
  void setValue(const String& value) { value_ = value; }

 private:
  String key_;
  String value_;
};

// A "[name]" header and the entries below it, in file order. Owns its entries.
class TProfileSection : public Object {
 public:
  // The name is kept exactly as written between the brackets.
  explicit TProfileSection(const String& name);
  ~TProfileSection() override;
  TProfileSection(const TProfileSection&) = delete;
  TProfileSection& operator=(const TProfileSection&) = delete;

  const String& getName() const { return name_; }
  int getEntryCount() const { return entries_.size(); }
  TProfileEntry* getEntryAt(int index) const;
  // Index of the first entry whose key matches, ignoring case; -1 when none.
  int indexOfKey(const String& key) const;
  // Takes ownership.
  void addEntry(TProfileEntry* entry);
  // Destroys the entry.
  void removeEntryAt(int index);

 private:
  String name_;
  Vector entries_;
};

// A profile (INI) file held in memory. The constructor reads the whole file;
// lookups and changes work on memory only; save rewrites the whole file, and
// only when something was changed. Section names and keys are matched
// ignoring case, and the first match wins; repeated sections and keys are
// kept and written back.
class TProfile : public Object {
 public:
  // Who may read the file that saving writes.
  enum Access {
    accessShared,  // the usual permissions (0666 less the umask) for a new file
    // The file holds a secret: saving writes a new file of mode 0600 beside
    // it and renames that over it, so that a failed or killed save leaves
    // the old content; nothing is written through a symbolic link.
    accessOwnerOnly,
  };

  explicit TProfile(const File& file, Access access = accessShared);
  explicit TProfile(const String& path, Access access = accessShared);
  // Saves when modified.
  ~TProfile() override;
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;

  // The value read as a decimal integer; the default when there is no entry.
  virtual int getInt(const char* section, const char* key, int defaultValue) const;
  // The entry's value, even when empty; otherwise the default (null: empty).
  virtual String getString(const char* section, const char* key, const char* defaultValue) const;
  // One element per entry: "key=value", or the value alone for a line
  // without key. Empty when the section does not exist.
  virtual StringArray getSectionLines(const char* section) const;
  // Replaces the first matching entry's value, or appends the entry (and the
  // section, when missing). Always 0.
  virtual int setString(const char* section, const char* key, const char* value);
  virtual int hasKey(const char* section, const char* key) const;
  virtual int setInt(const char* section, const char* key, int value);
  // 0 when the first matching entry was removed, -1 when there was none.
  virtual int removeKey(const char* section, const char* key);
  // Rewrites the file when modified and returns 1; otherwise 0, file untouched.
  // -1 when the file could not be opened or written: saveFailure () says why;
  // an owner-only file then still holds its old content.
  virtual int save();
  // Why the last save failed; success after a save that did not.
  const platform::Result& saveFailure() const { return saveFailure_; }
  // A file that could not be removed, and why.
  struct Unremoved {
    String path;
    platform::Result reason;
  };
  // Removes the new files that saves of the file at path left beside it when
  // they were killed: they may hold the secret the file held. For the run
  // that deletes the file itself. Returns those that stay.
  static std::vector<Unremoved> removeUnfinishedSaves(const File& file);

  int isModified() const { return modified_; }
  // False when the file could not be opened for reading (missing, no rights,
  // not a file) or was refused as a whole because one of its lines cannot be
  // read as written: the profile then started empty.
  bool wasRead() const { return read_; }
  // Why the file, a kind of file ("rule file"), was not read, for the
  // trace; empty when it was.
  std::string whyUnread(const char* kind) const;
  // Why the file could not be opened or read (no rights, a failed read);
  // success when it was read, or opened and refused for its content.
  platform::Result readFailure() const;
  // True when the file could be opened but one of its lines was refused.
  bool wasRefused() const { return refusedNumber_ > 0; }
  // True when a section of that name (ignoring case) exists, even empty.
  bool hasSection(const char* section) const { return findSection(section) != nullptr; }
  int getSectionCount() const { return sections_.size(); }
  TProfileSection* getSectionAt(int index) const;

 private:
  void load();
  TProfileSection* findSection(const char* section) const;
  TProfileEntry* findEntry(const char* section, const char* key) const;

  File file_;
  Access access_;
  Vector sections_;
  int modified_;
  platform::Result saveFailure_;
  bool read_ = false;
  platform::Result openFailure_;
  int refusedNumber_ = 0;  // the refused line's number, from 1
  RandomAccessFile::Line refusedLine_;
};

#endif
