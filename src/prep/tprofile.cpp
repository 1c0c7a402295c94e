// SPDX-License-Identifier: Apache-2.0
#include "prep/tprofile.h"

#include <string>

#include "rado/jinteger.h"
#include "rado/jrandomaccessfile.h"
#include "rado/platform_env.h"
#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/platform_sync.h"

// ---------------------------------------------------------------- TProfileEntry

TProfileEntry::TProfileEntry(const String& key, const String& value) : key_(key), value_(value) {}

// ---------------------------------------------------------------- TProfileSection

TProfileSection::TProfileSection(const String& name) : name_(name), entries_(64, 0) {}

TProfileSection::~TProfileSection() {
  for (int i = 0; i < entries_.size(); ++i) delete getEntryAt(i);
}

TProfileEntry* TProfileSection::getEntryAt(int index) const {
  return static_cast<TProfileEntry*>(entries_.elementAt(index));
}

int TProfileSection::indexOfKey(const String& key) const {
  for (int i = 0; i < entries_.size(); ++i) {
    if (getEntryAt(i)->getKey().equalsIgnoreCase(key)) return i;
  }
  return -1;
}

void TProfileSection::addEntry(TProfileEntry* entry) { entries_.addElement(entry); }

void TProfileSection::removeEntryAt(int index) {
  TProfileEntry* entry = getEntryAt(index);
  if (entry == nullptr) return;
  entries_.removeElementAt(index);
  delete entry;
}

// ---------------------------------------------------------------- TProfile

TProfile::TProfile(const File& file, Access access)
    : file_(file), access_(access), sections_(64, 0), modified_(0) {
  load();
}

TProfile::TProfile(const String& path, Access access)
    : file_(path), access_(access), sections_(64, 0), modified_(0) {
  load();
}

TProfile::~TProfile() {
  save();
  for (int i = 0; i < sections_.size(); ++i) delete getSectionAt(i);
}

TProfileSection* TProfile::getSectionAt(int index) const {
  return static_cast<TProfileSection*>(sections_.elementAt(index));
}

// Reads the file line by line with the one text-line reader. A profile is
// read whole or not at all: a line that cannot be read as written (a NUL
// byte, longer than a line read, a lone CR, UTF-16, a failed read) leaves
// the profile empty and unread, never cut short or with a line split in two.
void TProfile::load() {
  RandomAccessFile in(file_, u"r");
  if (!in.getFD().valid()) {
    openFailure_ = platform::lastError();
    return;
  }

  TProfileSection* current = nullptr;
  for (int number = 1;; ++number) {
    RandomAccessFile::Line read = in.readWholeLine();
    if (read.atEnd) break;
    if (read.problem != RandomAccessFile::LineProblem::none) {
      refusedLine_ = read;
      refusedNumber_ = number;
      delete current;
      while (sections_.size() > 0) {
        delete getSectionAt(0);
        sections_.removeElementAt(0);
      }
      return;
    }
    String& line = read.text;
    line.trim();
    if (line.length() == 0 || line.charAt(0) == u';') continue;

    if (line.charAt(0) == u'[' && line.charAt(line.length() - 1) == u']' && line.length() >= 2) {
      if (current != nullptr) sections_.addElement(current);
      current = new TProfileSection(line.length() > 2 ? line.substring(1, line.length() - 2) : String());
      continue;
    }
    if (current == nullptr) continue;  // before the first header

    int equals = line.indexOf(u'=');
    if (equals >= 1) {
      String key = line.substring(0, equals - 1);
      String value = equals + 1 < line.length() ? line.substring(equals + 1) : String();
      current->addEntry(new TProfileEntry(key.trim(), value.trim()));
    } else {
      current->addEntry(new TProfileEntry(String(), line));
    }
  }
  if (current != nullptr) sections_.addElement(current);
  read_ = true;
}

std::string TProfile::whyUnread(const char* kind) const {
  if (read_) return std::string();
  if (refusedNumber_ > 0)
    return RandomAccessFile::whyUnusable(kind, file_.getPath(), refusedNumber_, refusedLine_);
  return std::string("the ") + kind + " '" + file_.getPath().toMultiByte() +
         "' cannot be opened: " + openFailure_.text();
}

platform::Result TProfile::readFailure() const {
  if (read_) return platform::Result();
  if (refusedNumber_ > 0) {
    return refusedLine_.problem == RandomAccessFile::LineProblem::readFailed ? refusedLine_.failure
                                                                             : platform::Result();
  }
  return openFailure_;
}

TProfileSection* TProfile::findSection(const char* section) const {
  String name(section);
  for (int i = 0; i < sections_.size(); ++i) {
    TProfileSection* candidate = getSectionAt(i);
    if (candidate->getName().equalsIgnoreCase(name)) return candidate;
  }
  return nullptr;
}

TProfileEntry* TProfile::findEntry(const char* section, const char* key) const {
  TProfileSection* found = findSection(section);
  if (found == nullptr) return nullptr;
  return found->getEntryAt(found->indexOfKey(String(key)));
}

int TProfile::getInt(const char* section, const char* key, int defaultValue) const {
  TProfileEntry* entry = findEntry(section, key);
  if (entry == nullptr) return defaultValue;
  return Integer::parseInt(entry->getValue(), 10);
}

String TProfile::getString(const char* section, const char* key, const char* defaultValue) const {
  TProfileEntry* entry = findEntry(section, key);
  if (entry == nullptr) return String(defaultValue);
  return entry->getValue();
}

StringArray TProfile::getSectionLines(const char* section) const {
  TProfileSection* found = findSection(section);
  if (found == nullptr) return StringArray(0);
  StringArray lines(found->getEntryCount());
  for (int i = 0; i < found->getEntryCount(); ++i) {
    TProfileEntry* entry = found->getEntryAt(i);
    String& line = lines[i];
    if (entry->getKey().length() > 0) {
      line = entry->getKey();
      line.append(u'=').append(entry->getValue());
    } else {
      line = entry->getValue();
    }
  }
  return lines;
}

int TProfile::setString(const char* section, const char* key, const char* value) {
  modified_ = 1;
  TProfileSection* found = findSection(section);
  if (found == nullptr) {
    found = new TProfileSection(String(section));
    sections_.addElement(found);
  }
  TProfileEntry* entry = found->getEntryAt(found->indexOfKey(String(key)));
  if (entry != nullptr) {
    entry->setValue(String(value));
  } else {
    found->addEntry(new TProfileEntry(String(key), String(value)));
  }
  return 0;
}

int TProfile::hasKey(const char* section, const char* key) const {
  return findEntry(section, key) != nullptr ? 1 : 0;
}

int TProfile::setInt(const char* section, const char* key, int value) {
  String text = Integer::toString(value, 10);
  return setString(section, key, text.toMultiByte());
}

int TProfile::removeKey(const char* section, const char* key) {
  TProfileSection* found = findSection(section);
  if (found == nullptr) return -1;
  int index = found->indexOfKey(String(key));
  if (index < 0) return -1;
  found->removeEntryAt(index);
  modified_ = 1;
  return 0;
}

namespace {

// Each character becomes one byte, its low 8 bits.
void appendBytes(std::string& out, const String& text) {
  for (int i = 0; i < text.length(); ++i) out.push_back(static_cast<char>(text.charAt(i) & 0xFF));
}

// Whether name is that of a save's new file for the file named base:
// base, ".", a process id and ".tmp".
bool isNewFileOf(const String& name, const String& base) {
  const String suffix(u".tmp");
  const int digitsFrom = base.length() + 1;
  const int digitsTo = name.length() - suffix.length();
  if (digitsTo <= digitsFrom || !name.startsWith(base) || name.charAt(base.length()) != u'.' ||
      !name.endsWith(suffix)) {
    return false;
  }
  for (int i = digitsFrom; i < digitsTo; ++i) {
    if (name.charAt(i) < u'0' || name.charAt(i) > u'9') return false;
  }
  return true;
}

// Puts bytes in the place of the file at path without ever leaving it empty
// or in part: they go to a new private file beside it, reach the disk, and
// one rename replaces the old file. A run killed at any moment, a full disk
// or a failed write leaves the old content or the new one. The new file's
// name holds the process id, so that two runs saving at once never share
// it; a killed run's leftover under another id is left alone.
platform::Result replaceWhole(const std::string& path, const std::string& bytes) {
  const std::string fresh = path + "." + std::to_string(platform::currentProcessId()) + ".tmp";
  // Exclusive: nothing placed there beforehand is written or followed.
  const int flags = platform::openWrite | platform::openExclusive | platform::openPrivate | platform::openNoFollow;
  int fd = platform::openFile(fresh.c_str(), flags);
  if (fd < 0) {
    const platform::Result opened = platform::lastError();
    // Our own name, left by a killed run whose process id came round again:
    // the removal takes a file or a link itself, never a directory.
    if (!platform::removeFile(fresh.c_str())) return opened;
    fd = platform::openFile(fresh.c_str(), flags);
    if (fd < 0) return platform::lastError();
  }
  platform::Result saved = platform::writeFd(fd, bytes.data(), static_cast<int>(bytes.size()));
  if (saved) saved = platform::syncFd(fd);
  // Closed before the rename: Windows renames no open file. A close that
  // fails fails the save, as a failed write does.
  const platform::Result closed = platform::closeFd(fd);
  if (saved) saved = closed;
  if (saved) saved = platform::renameReplacing(fresh.c_str(), path.c_str());
  if (saved) return saved;
  // The new file may hold a part of the secret. The save's failure is the one
  // to report; a file that stays is removed by the run that deletes the data
  // file (removeUnfinishedSaves).
  (void)platform::removeFile(fresh.c_str());
  return saved;
}

}  // namespace

std::vector<TProfile::Unremoved> TProfile::removeUnfinishedSaves(const File& file) {
  const File folder(file.getParent());
  const String base = file.getName();
  const StringArray names = folder.list();
  std::vector<Unremoved> left;
  for (int i = 0; i < names.length(); ++i) {
    if (!isNewFileOf(names[i], base)) continue;
    const File save(folder, names[i]);
    platform::Result removed = save.deleteFile();
    if (!removed) left.push_back(Unremoved{save.getPath(), removed});
  }
  return left;
}

// Writes every section and entry held in memory, nothing else: comments,
// blank lines and the original spacing are gone after a save. A shared file
// keeps the permissions it has: it is rewritten in place. An owner-only one
// holds a secret the later runs need, so it is replaced whole by a new
// private file; a symbolic link in its place is replaced, never followed.
int TProfile::save() {
  if (modified_ == 0) return 0;
  if (sections_.size() > 0) {
    std::string bytes;
    for (int i = 0; i < sections_.size(); ++i) {
      TProfileSection* section = getSectionAt(i);
      bytes.push_back('[');
      appendBytes(bytes, section->getName());
      bytes.append("]\r\n");
      for (int j = 0; j < section->getEntryCount(); ++j) {
        TProfileEntry* entry = section->getEntryAt(j);
        if (entry->getKey().length() > 0) {
          appendBytes(bytes, entry->getKey());
          bytes.append(" = ");
        }
        appendBytes(bytes, entry->getValue());
        bytes.append("\r\n");
      }
      bytes.append("\r\n");
    }
    String path = file_.getPath();
    if (access_ == accessOwnerOnly) {
      saveFailure_ = replaceWhole(path.toMultiByte(), bytes);
    } else {
      const int flags = platform::openWrite | platform::openCreate | platform::openTruncate;
      int fd = platform::openFile(path.toMultiByte(), flags);
      if (fd < 0) {
        saveFailure_ = platform::lastError();
      } else {
        saveFailure_ = platform::writeFd(fd, bytes.data(), static_cast<int>(bytes.size()));
        const platform::Result closed = platform::closeFd(fd);
        if (saveFailure_) saveFailure_ = closed;
      }
    }
    // The caller is told once; the destructor does not try again.
    if (!saveFailure_) {
      modified_ = 0;
      return -1;
    }
  }
  modified_ = 0;
  return 1;
}
