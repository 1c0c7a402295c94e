// SPDX-License-Identifier: Apache-2.0
// A profile file is read whole or refused: a file whose lines the text-line
// rule accepts gives one section per header line and one entry per other
// line after the first header; any other file gives no section at all.
// Loading it, saving it and loading the saved file gives the same sections
// and entries, and saving that again gives the same bytes, for saved files
// whose lines each fit one line read (a longer one is refused on reading).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "fuzzsupport.h"
#include "prep/tprofile.h"
#include "rado/jrandomaccessfile.h"

namespace {

typedef std::vector<std::pair<std::u16string, std::u16string>> Entries;
typedef std::vector<std::pair<std::u16string, Entries>> Sections;

std::string profilePath;

void writeFile(const std::string& content) {
  int fd = ::open(profilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()));
  ::close(fd);
}

std::string readFile() {
  std::string content;
  int fd = ::open(profilePath.c_str(), O_RDONLY);
  FUZZ_CHECK(fd >= 0);
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) content.append(block, static_cast<size_t>(n));
  ::close(fd);
  return content;
}

Sections sectionsOf(const TProfile& profile) {
  Sections sections;
  for (int i = 0; i < profile.getSectionCount(); ++i) {
    TProfileSection* section = profile.getSectionAt(i);
    Entries entries;
    for (int j = 0; j < section->getEntryCount(); ++j) {
      TProfileEntry* entry = section->getEntryAt(j);
      entries.emplace_back(fuzz::units(entry->getKey()), fuzz::units(entry->getValue()));
    }
    sections.emplace_back(fuzz::units(section->getName()), entries);
  }
  return sections;
}

// Loads the file, makes one change that every load sees the same way (so
// that saving writes), saves, and returns what was in memory.
Sections loadChangeSave() {
  TProfile profile{String(profilePath.c_str())};
  profile.setString("ZebFuzz", "Touched", "yes");
  Sections held = sectionsOf(profile);
  FUZZ_CHECK(profile.save() == 1);
  return held;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  profilePath = fuzz::scratchDirectory() + "/profile.ini";
  return 0;
}

// What the rule says the file holds: its headers and entries counted.
void expectWholeOrRefused(const std::string& bytes) {
  TProfile profile{String(profilePath.c_str())};
  std::vector<std::string> lines;
  if (!fuzz::textLines(bytes, &lines)) {
    FUZZ_CHECK(!profile.wasRead() && profile.wasRefused());
    FUZZ_CHECK(profile.getSectionCount() == 0);
    return;
  }
  FUZZ_CHECK(profile.wasRead());
  int sections = 0;
  int entries = 0;
  for (const std::string& line : lines) {
    String text = fuzz::narrowText(line);
    text.trim();
    if (text.length() == 0 || text.charAt(0) == u';') continue;
    if (text.length() >= 2 && text.charAt(0) == u'[' && text.charAt(text.length() - 1) == u']') {
      ++sections;
    } else if (sections > 0) {
      ++entries;
    }
  }
  FUZZ_CHECK(profile.getSectionCount() == sections);
  int held = 0;
  for (int i = 0; i < profile.getSectionCount(); ++i) held += profile.getSectionAt(i)->getEntryCount();
  FUZZ_CHECK(held == entries);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::bytes(data, size);
  writeFile(bytes);
  expectWholeOrRefused(bytes);
  Sections first = loadChangeSave();
  std::string saved = readFile();
  size_t start = 0;
  while (start < saved.size()) {
    size_t end = saved.find('\n', start);
    end = end == std::string::npos ? saved.size() : end + 1;
    if (end - start > static_cast<size_t>(RandomAccessFile::maxLineBytes)) return 0;
    start = end;
  }
  Sections second = loadChangeSave();
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(readFile() == saved);
  return 0;
}
