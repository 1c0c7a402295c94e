// SPDX-License-Identifier: Apache-2.0
#include "prep/tprofile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rado/jfile.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"

namespace {

// Builds the profile on the heap so that a test can destroy it with reset() at a chosen point; the
// tests below show that leaving a modified profile's scope writes it to disk. Shared access is the
// default, and only the owner-only tests pass another.
std::unique_ptr<TProfile> load(const std::string& path, TProfile::Access access = TProfile::accessShared) {
  return std::make_unique<TProfile>(File(path.c_str()), access);
}

// Copies the StringArray into std::string values so that gtest can compare whole sections with ==.
// A section that is not found gives an empty vector.
std::vector<std::string> sectionLines(const TProfile& profile, const char* section) {
  StringArray lines = profile.getSectionLines(section);
  std::vector<std::string> out;
  for (int i = 0; i < lines.length(); ++i) out.push_back(lines[i].toMultiByte());
  return out;
}

// The file a save of path writes before it takes path's place.
std::string newFileOf(const std::string& path) {
  // For example, path "/d/data" in process 4242 gives "/d/data.4242.tmp". This is the same pattern
  // that removeUnfinishedSaves matches further down. The tests put files, directories and links
  // under this name to see how a save treats them.
  return path + "." + std::to_string(portable::processId()) + ".tmp";
}

// Sorts the listing because directory_iterator order is unspecified. The result can then be
// compared with a fixed list to prove that a failed save left no new file behind.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Covers each case the lookups rely on: a comment and a key before any header, blanks around keys
// and values, a repeated key, and a second "[options]" header that differs from the first only in
// case. It also has a header with blanks inside its brackets and an empty header.
const char* const sampleProfile =
    "; a comment before anything\r\n"
    "orphan = before the first header\r\n"
    "[Options]\r\n"
    "Alpha = one\r\n"
    "beta=two   \r\n"
    "  Gamma  =  3 words  \t\r\n"
    "Empty=\r\n"
    "Number = 42abc\r\n"
    "Minus=-7\r\n"
    "Plus=+7\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "Equation = a=b\r\n"
    "Trailing = x ; not a comment\r\n"
    "no equals here\r\n"
    "=leading equals\r\n"
    "\r\n"
    "[options]\r\n"
    "Alpha = shadowed\r\n"
    "Zeta = only in the repeated section\r\n"
    "[ spaced ]\r\n"
    "k = v\r\n"
    "[]\r\n"
    "e = in the unnamed section\r\n";

// One row of the lookup table. expectedHasKey is an int because hasKey returns 0 or 1 rather than
// bool. intDefault is what getInt must return when no number can be taken from the value.
struct Lookup {
  const char* section;
  const char* key;
  const char* stringDefault;
  const char* expectedString;
  int expectedHasKey;
  int intDefault;
  int expectedInt;
};

TEST(TProfileTest, LookupsMatchIgnoringCaseAndTakeTheFirstOccurrence) {
  TempDir dir;
  auto profile = load(dir.write("sample.ini", sampleProfile));

  // Worked rows: "Gamma" holds "3 words", so getInt reads the leading 3. "Plus" holds "+7" and
  // gives 0 rather than the default 9, so a leading plus sign is not read as a number. "Zeta"
  // exists only under the second [options] header and is not found, because lookups stop at the
  // first matching section. "[ spaced ]" keeps its blanks as part of its name. A nullptr string
  // default gives an empty String.
  const Lookup cases[] = {
      {"options", "ALPHA", "d", "one", 1, 9, 0},
      {"Options", "beta", "d", "two", 1, 9, 0},
      {"OPTIONS", "gamma", "d", "3 words", 1, 9, 3},
      {"Options", "Empty", "d", "", 1, 9, 0},
      {"Options", "Number", "d", "42abc", 1, 9, 42},
      {"Options", "Minus", "d", "-7", 1, 9, -7},
      {"Options", "Plus", "d", "+7", 1, 9, 0},
      {"Options", "dup", "d", "first", 1, 9, 0},
      {"Options", "Equation", "d", "a=b", 1, 9, 0},
      {"Options", "Trailing", "d", "x ; not a comment", 1, 9, 0},
      {"Options", "Zeta", "d", "d", 0, 9, 9},
      {"Options", "orphan", "d", "d", 0, 9, 9},
      {"Options", "missing", nullptr, "", 0, 5, 5},
      {" spaced ", "k", "d", "v", 1, 9, 0},
      {"spaced", "k", "d", "d", 0, 9, 9},
      {"", "e", "d", "in the unnamed section", 1, 9, 0},
      {"Missing", "Alpha", "d", "d", 0, 9, 9},
  };
  for (const Lookup& c : cases) {
    // Labels each failure with its section and key, since all rows run in one test.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(profile->getString(c.section, c.key, c.stringDefault), String(c.expectedString));
    EXPECT_EQ(profile->hasKey(c.section, c.key), c.expectedHasKey);
    EXPECT_EQ(profile->getInt(c.section, c.key, c.intDefault), c.expectedInt);
  }
}

TEST(TProfileTest, SectionLinesJoinKeyAndValueWithoutBlanks) {
  TempDir dir;
  auto profile = load(dir.write("sample.ini", sampleProfile));

  // Blanks around '=' are dropped, but the lines stay in file order. Both Dup lines are kept, and
  // lines without a key, such as "no equals here", are kept as they stand.
  EXPECT_EQ(sectionLines(*profile, "OPTIONS"),
            (std::vector<std::string>{"Alpha=one", "beta=two", "Gamma=3 words", "Empty=", "Number=42abc",
                                      "Minus=-7", "Plus=+7", "Dup=first", "Dup=second", "Equation=a=b",
                                      "Trailing=x ; not a comment", "no equals here", "=leading equals"}));
  EXPECT_EQ(sectionLines(*profile, "env"), std::vector<std::string>{});

  // Uses LF-only line ends, which are read just like the CRLF ends in the sample.
  auto small = load(dir.write("env.ini", "[env]\nWYVUSER   =   someone\nLOOSE LINE\n"));
  EXPECT_EQ(sectionLines(*small, "env"), (std::vector<std::string>{"WYVUSER=someone", "LOOSE LINE"}));
}

// A profile is read whole or not at all: a line that cannot be read as
// written is never cut into two entries (a long template's tail ran as a
// request of its own) nor an end of the file (a data file was saved back
// without the entries after it).
TEST(TProfileTest, IsReadWholeOrRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    // The expected message carries a "{path}" placeholder, which is filled in with the temporary
    // file's real path before comparing.
    std::string why;  // after the file's path; empty: read whole
  };
  // Worked length: "k=" plus 1021 'a' is exactly 1023 bytes, so a reader that cut the line at 1023
  // bytes would start a new entry "tail=zzz…". The whole line is 2 + 1021 + 5 + 72 = 1100 bytes.
  const std::string longLine = "k=" + std::string(1021, 'a') + "tail=" + std::string(72, 'z');
  // The UTF-16 bytes are built with an explicit length of 12 because they contain NUL bytes that
  // would end a plain C string. The last row is the largest accepted line: 1022 bytes plus its LF
  // is exactly 1023.
  const Case cases[] = {
      {"a line of 1100 bytes", "[S]\n" + longLine + "\n",
       "line 2 of the profile file '{path}' is longer than 1023 bytes with its line end"},
      {"a NUL byte inside a line", std::string("[A]\nx=1\ny=2") + '\0' + "ignored\n[B]\nw=4\n",
       "line 3 of the profile file '{path}' holds a NUL byte"},
      {"a line that starts with a NUL byte", std::string("[A]\nx=1\n") + '\0' + "z=3\n[B]\nw=4\n",
       "line 3 of the profile file '{path}' holds a NUL byte"},
      {"CR line ends", "[A]\rx=1\r",
       "line 1 of the profile file '{path}' holds a carriage return that no line feed follows: save it with "
       "Windows or Unix line ends"},
      {"saved as UTF-16", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12),
       "the profile file '{path}' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"a line of 1022 bytes and its LF", "[A]\nk=" + std::string(1020, 'a') + "\nx=1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Not "nul.ini": on Windows that names the null device.
    const std::string path = dir.write("profile.ini", c.bytes);
    auto profile = load(path);
    // An empty reason means the file must load, with its long value intact and the entry after it
    // present.
    if (c.why.empty()) {
      EXPECT_TRUE(profile->wasRead());
      EXPECT_FALSE(profile->wasRefused());
      EXPECT_EQ(profile->whyUnread("profile file"), "");
      EXPECT_EQ(profile->getString("A", "k", nullptr), String(std::string(1020, 'a').c_str()));
      EXPECT_EQ(profile->getString("A", "x", nullptr), String("1"));
      continue;
    }
    std::string why = c.why;
    // 6 is the length of "{path}".
    why.replace(why.find("{path}"), 6, path);
    EXPECT_FALSE(profile->wasRead());
    EXPECT_TRUE(profile->wasRefused());
    // A refused file leaves the profile with no sections at all, so no part of it can be read or
    // saved back.
    EXPECT_EQ(profile->getSectionCount(), 0);
    EXPECT_EQ(profile->whyUnread("profile file"), why);
  }
}

// zeb.ini, the data file and the rule file as a Windows editor saves them.
TEST(TProfileTest, ByteOrderMarkIsNoPartOfTheFirstSection) {
  TempDir dir;
  // Begins with the UTF-8 byte order mark. Without skipping it, the first header would not be
  // recognised and Options would be missing.
  auto profile = load(dir.write("bom.ini", "\xEF\xBB\xBF[Options]\r\nTracePath=t\r\n"));
  EXPECT_TRUE(profile->wasRead());
  EXPECT_EQ(profile->getSectionCount(), 1);
  EXPECT_EQ(profile->getString("Options", "TracePath", nullptr), String("t"));
  // Only a mark at the very start is one.
  auto later = load(dir.write("later.ini", "[A]\r\n\xEF\xBB\xBFk=v\r\n"));
  // Here the mark bytes become part of the key's name, so a lookup of "k" finds nothing.
  EXPECT_EQ(later->hasKey("A", "k"), 0);
}

TEST(TProfileTest, WasReadAndHasSection) {
  TempDir dir;
  auto profile = load(dir.write("p.ini", "[Empty]\r\n[Full]\r\nk=v\r\n"));
  EXPECT_TRUE(profile->wasRead());
  EXPECT_TRUE(profile->hasSection("empty"));
  EXPECT_TRUE(profile->hasSection("FULL"));
  EXPECT_FALSE(profile->hasSection("none"));
  // An empty file counts as read. A missing file and a directory (dir.path()) do not.
  EXPECT_TRUE(load(dir.write("blank.ini", ""))->wasRead());
  EXPECT_FALSE(load(dir.file("missing.ini"))->wasRead());
  EXPECT_FALSE(load(dir.path())->wasRead());
}

TEST(TProfileTest, MissingFileGivesEmptyProfile) {
  TempDir dir;
  auto profile = load(dir.file("none.ini"));
  EXPECT_EQ(profile->getSectionCount(), 0);
  EXPECT_EQ(profile->getString("Options", "x", "dflt"), String("dflt"));
  EXPECT_EQ(profile->getInt("Options", "x", 17), 17);
  EXPECT_EQ(profile->hasKey("Options", "x"), 0);
  // removeKey reports a key it did not find with -1.
  EXPECT_EQ(profile->removeKey("Options", "x"), -1);
  // Nothing was changed, so save returns 0 and, as the next check shows, creates no file.
  EXPECT_EQ(profile->save(), 0);
  profile.reset();
  EXPECT_FALSE(File(dir.file("none.ini").c_str()).exists());
}

// Each case loads the same file, makes its changes and checks the bytes that
// the save leaves on disk.
struct SaveCase {
  const char* name;
  const char* original;
  // A plain function pointer works here because each lambda below captures nothing.
  void (*change)(TProfile&);
  const char* expected;
};

// The expected bytes show the save format: each section is written as its header, then "key =
// value" lines with CRLF, then a blank line. Header case is taken from the file, not from the
// call. Text before the first header is dropped.
TEST(TProfileTest, SaveRewritesTheWholeFile) {
  const SaveCase cases[] = {
      {"comments, orphans and spacing are gone",
       "; comment\nbefore=header\n[Options]\nKey=Value\n\n  [Second]  \n  spaced   =  x  \nloose line\n",
       [](TProfile& p) { p.setString("options", "KEY", "New"); },
       "[Options]\r\nKey = New\r\n\r\n[Second]\r\nspaced = x\r\nloose line\r\n\r\n"},
      {"repeated sections and keys are kept", "[A]\nk=1\nk=2\n[a]\nk=3\n",
       [](TProfile& p) { p.setString("A", "k", "one"); }, "[A]\r\nk = one\r\nk = 2\r\n\r\n[a]\r\nk = 3\r\n\r\n"},
      {"a new key goes to the end of its section", "[A]\nx=1\n[B]\ny=2\n",
       [](TProfile& p) { p.setString("a", "NewKey", "v"); },
       "[A]\r\nx = 1\r\nNewKey = v\r\n\r\n[B]\r\ny = 2\r\n\r\n"},
      {"a new section goes to the end of the file", "[A]\na=1\n",
       [](TProfile& p) { p.setString("New", "k", "v"); }, "[A]\r\na = 1\r\n\r\n[New]\r\nk = v\r\n\r\n"},
      {"a new key removed again leaves its section", "[A]\na=1\n",
       [](TProfile& p) {
         // Removing the only key of a new section still leaves its header in the saved file.
         p.setString("New", "k", "v");
         EXPECT_EQ(p.removeKey("new", "K"), 0);
       },
       "[A]\r\na = 1\r\n\r\n[New]\r\n\r\n"},
      {"removeKey takes the first match only", "[A]\nDup=first\nDup=second\nother=x\n",
       [](TProfile& p) {
         EXPECT_EQ(p.removeKey("A", "dup"), 0);
         EXPECT_EQ(p.getString("A", "Dup", nullptr), String("second"));
       },
       "[A]\r\nDup = second\r\nother = x\r\n\r\n"},
      {"setInt writes decimal text", "[A]\n",
       [](TProfile& p) {
         EXPECT_EQ(p.setInt("A", "n", -12), 0);
         EXPECT_EQ(p.getInt("A", "n", 0), -12);
       },
       "[A]\r\nn = -12\r\n\r\n"},
      {"an empty value is written after the blanks", "[A]\nk=v\n", [](TProfile& p) { p.setString("A", "k", ""); },
       "[A]\r\nk = \r\n\r\n"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.write("p.ini", c.original);
    {
      auto profile = load(path);
      c.change(*profile);
      // The profile is modified before it goes out of scope. The file is read only after the
      // closing brace, so it holds what the destructor wrote.
      EXPECT_EQ(profile->isModified(), 1);
    }
    EXPECT_EQ(TempDir::read(path), c.expected);
  }
}

TEST(TProfileTest, SavesOnlyWhenModified) {
  TempDir dir;
  const std::string original = "; keep me\n[A]\nk = v\nloose\n";
  std::string path = dir.write("p.ini", original);

  {
    auto profile = load(path);
    EXPECT_EQ(profile->getString("A", "k", nullptr), String("v"));
    EXPECT_EQ(profile->removeKey("A", "missing"), -1);
    EXPECT_EQ(profile->removeKey("Missing", "k"), -1);
    // A read and two removals of absent entries leave the profile unmodified, so save returns 0
    // and the comment line in the file survives byte for byte.
    EXPECT_EQ(profile->save(), 0);
  }
  EXPECT_EQ(TempDir::read(path), original);

  auto profile = load(path);
  profile->setString("A", "k", "w");
  // Returns 1 when a file was written.
  EXPECT_EQ(profile->save(), 1);
  EXPECT_EQ(TempDir::read(path), "[A]\r\nk = w\r\nloose\r\n\r\n");
  // Changes on disk after a save are not overwritten by a second save.
  dir.write("p.ini", "[Other]\n");
  // The first save cleared the modified state, so this save writes nothing. The reset that follows
  // writes nothing either.
  EXPECT_EQ(profile->save(), 0);
  profile.reset();
  EXPECT_EQ(TempDir::read(path), "[Other]\n");
}

TEST(TProfileTest, ProfileFromAStringPath) {
  TempDir dir;
  std::string path = dir.write("p.ini", "[A]\nk=v\n");
  // Constructs from a String path with the default access, unlike load().
  TProfile profile{String(path.c_str())};
  EXPECT_EQ(profile.getString("a", "K", nullptr), String("v"));
}

TEST(TProfileTest, OwnerOnlyProfileCreatesAPrivateFile) {
  TempDir dir;
  std::string path = dir.file("data");
  {
    auto profile = load(path, TProfile::accessOwnerOnly);
    profile->setString("env", "WYVPASS", "secret");
  }
  // The file did not exist beforehand, so this checks how an owner-only profile creates a file.
  EXPECT_TRUE(portable::onlyTheOwnerMayOpen(path));
  EXPECT_EQ(TempDir::read(path), "[env]\r\nWYVPASS = secret\r\n\r\n");
}

// A shared profile keeps the mode it has; an owner-only one is made private
// before its secret is written.
TEST(TProfileTest, SaveKeepsTheModeUnlessTheFileIsOwnerOnly) {
  if (!portable::hasFileModes) GTEST_SKIP() << "no file modes";
  struct Case {
    int mode;
    TProfile::Access access;
    int saved;
  };
  // Shared access keeps the file's mode, whether 0600 or 0644. Owner-only access ends at 0600
  // whatever the starting mode, including 0666.
  const Case cases[] = {
      {0600, TProfile::accessShared, 0600},    {0644, TProfile::accessShared, 0644},
      {0640, TProfile::accessOwnerOnly, 0600}, {0666, TProfile::accessOwnerOnly, 0600},
      {0600, TProfile::accessOwnerOnly, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    std::string path = dir.write("data", "[env]\nA=1\n");
    ASSERT_EQ(portable::setFileMode(path, c.mode), 0);
    {
      auto profile = load(path, c.access);
      profile->setString("env", "B", "2");
    }
    EXPECT_EQ(portable::fileMode(path), c.saved);
    EXPECT_EQ(TempDir::read(path), "[env]\r\nA = 1\r\nB = 2\r\n\r\n");
  }
}

TEST(TProfileTest, OwnerOnlyProfileIsNeverWrittenThroughALink) {
  TempDir dir;
  std::string target = dir.write("target", "[env]\nA=1\n");
  if (portable::hasFileModes) {
    ASSERT_EQ(portable::setFileMode(target, 0644), 0);
  }
  MAKE_LINK_OR_SKIP(target, dir.file("data"));
  MAKE_LINK_OR_SKIP(dir.file("nothing"), dir.file("dangling"));
  // "data" is a link to a readable file and "dangling" is a link to a missing file. An owner-only
  // save must neither write through either link nor create "nothing".
  for (const char* name : {"data", "dangling"}) {
    auto profile = load(dir.file(name), TProfile::accessOwnerOnly);
    profile->setString("env", "WYVPASS", "secret");
    // Destroying the profile here triggers its save attempt before the next name is tried.
    profile.reset();
  }
  EXPECT_EQ(TempDir::read(target), "[env]\nA=1\n");
  if (portable::hasFileModes) {
    EXPECT_EQ(portable::fileMode(target), 0644);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("nothing")));
}

TEST(TProfileTest, SharedProfileCreatesAFileWithTheUsualMode) {
  SKIP_ON_WINDOWS("no file modes");
#ifndef _WIN32
  TempDir dir;
  std::string path = dir.file("p.ini");
  // With the umask fixed at 022, a newly created shared file is expected to have mode 0644. The
  // old mask is restored right after the save so that later tests are not affected.
  mode_t mask = ::umask(022);
  {
    auto profile = load(path);
    profile->setString("A", "k", "v");
  }
  ::umask(mask);
  EXPECT_EQ(portable::fileMode(path), 0644);
#endif
}

TEST(TProfileTest, UnwritableFileIsReportedOnceAndKeptInMemory) {
  TempDir dir;
  auto profile = load(dir.file("no/such/dir/p.ini"));
  profile->setString("A", "k", "v");
  // The parent directories do not exist, so the save fails with -1.
  EXPECT_EQ(profile->save(), -1);
  // The failed save still clears the modified state, so the destructor does not try again. The new
  // value stays readable in memory.
  EXPECT_EQ(profile->isModified(), 0);
  EXPECT_EQ(profile->getString("A", "k", nullptr), String("v"));
}

// A write that fails midway (here: the file size limit) must not cost the
// file its old content: the agent password and the "env" entries in it are
// what the later runs of the request need.
TEST(TProfileTest, OwnerOnlySaveWhoseWriteFailsKeepsTheOldFile) {
  SKIP_ON_WINDOWS("no file size limit");
#ifndef _WIN32
  TempDir dir;
  const std::string old = "[env]\r\nWYVUSER = agent\r\nWYVPASS = old\r\n\r\n";
  std::string path = dir.write("data", old);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  auto profile = load(path, TProfile::accessOwnerOnly);
  profile->setString("env", "WYVPASS", "new");

  struct rlimit saved {};
  // The current limit is saved so that it can be put back before any EXPECT runs.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit none = saved;
  none.rlim_cur = 0;
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would kill the test process. With the signal
  // ignored, the write fails with an error instead. Both the limit and the handler are restored
  // right after save.
  void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  int result = profile->save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(result, -1);
  EXPECT_EQ(TempDir::read(path), old);
  // Only "data" remains in the directory, so the partly written new file was removed.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data"});
#endif
}

// When the new file cannot be made, the save fails and the old file stays;
// whatever stands in the new file's place is not taken over.
TEST(TProfileTest, OwnerOnlySaveThatCannotMakeItsNewFileKeepsTheOldFile) {
  TempDir dir;
  const std::string old = "[env]\r\nA = 1\r\n\r\n";
  std::string path = dir.write("data", old);
  // A non-empty directory at the new file's name blocks its creation. dir.write takes a name
  // relative to the directory, hence the substr past the directory path and its separator.
  std::filesystem::create_directory(newFileOf(path));
  dir.write(newFileOf(path).substr(dir.path().size() + 1) + "/inside", "x");

  auto profile = load(path, TProfile::accessOwnerOnly);
  profile->setString("env", "B", "2");
  EXPECT_EQ(profile->save(), -1);
  EXPECT_EQ(TempDir::read(path), old);
  // The directory and its contents are left exactly as they were.
  EXPECT_EQ(TempDir::read(newFileOf(path) + portable::separator + "inside"), "x");
}

// A killed run leaves its new file behind. Another run's leftover stays as
// it is; one under this process's own name (a reused process id) is
// replaced, and a link there is not followed.
TEST(TProfileTest, NewFilesLeftByKilledRunsDoNoHarm) {
  TempDir dir;
  std::string path = dir.write("data", "[env]\r\nA = 1\r\n\r\n");
  // A leftover under a different process id, which must survive every save below.
  std::string other = dir.write("data.1.tmp", "[env]\r\nA = half");
  struct Case {
    const char* what;
    bool link;
  };
  const Case cases[] = {{"a file", false}, {"a link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target = dir.write("target", "untouched");
    // Puts either a link to "target" or a half-written file at this process's own new-file name.
    if (c.link) {
      MAKE_LINK_OR_SKIP(target, newFileOf(path));
    } else {
      dir.write(newFileOf(path).substr(dir.path().size() + 1), "[env]\r\nA = half");
    }
    auto profile = load(path, TProfile::accessOwnerOnly);
    profile->setString("env", "B", c.what);
    // Both cases save successfully, and the result has mode 0600 where modes exist.
    EXPECT_EQ(profile->save(), 1);
    EXPECT_EQ(TempDir::read(path), std::string("[env]\r\nA = 1\r\nB = ") + c.what + "\r\n\r\n");
    EXPECT_EQ(TempDir::read(target), "untouched");
    if (portable::hasFileModes) {
      EXPECT_EQ(portable::fileMode(path), 0600);
    }
    // symlink_status also detects a dangling link, so this proves that nothing at all is left
    // under the new-file name.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(newFileOf(path))));
  }
  EXPECT_EQ(TempDir::read(other), "[env]\r\nA = half");
}

// removeUnfinishedSaves deletes only names of the form "<path>.<digits>.tmp". The kept names are
// near misses: no digits, empty digits, a letter among the digits, an extra suffix, and a
// different or shorter base name.
TEST(TProfileTest, RemovingUnfinishedSavesTakesOnlyThatFilesNewFiles) {
  TempDir dir;
  const std::string path = dir.write("data", "[env]\r\n");
  const char* const gone[] = {"data.1.tmp", "data.4242.tmp"};
  const char* const kept[] = {"data",           "data.tmp",    "data..tmp",   "data.x1.tmp",
                              "data.1.tmp.old", "data2.1.tmp", "other.1.tmp", "dat.1.tmp"};
  for (const char* name : gone) dir.write(name, "[env]\r\nWYVPASS = secret\r\n");
  for (const char* name : kept) dir.write(name, "[env]\r\n");

  // Called as a static member with only the file, without loading a profile.
  TProfile::removeUnfinishedSaves(File(String(path.c_str())));

  for (const char* name : gone) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}

// Windows refuses to replace a file that another handle holds open without
// sharing its deletion: the save fails and leaves the file as it was.
TEST(TProfileTest, OwnerOnlySaveOfAFileHeldOpenElsewhereKeepsIt) {
#ifndef _WIN32
  // This case applies only on Windows, so other platforms skip it.
  GTEST_SKIP() << "POSIX replaces a file that is open elsewhere";
#else
  TempDir dir;
  const std::string old = "[env]\r\nA = 1\r\n\r\n";
  std::string path = dir.write("data", old);
  auto profile = load(path, TProfile::accessOwnerOnly);
  profile->setString("env", "B", "2");
  {
    // Opening the file with an ifstream keeps a handle on it for the whole save, and the save is
    // expected to return -1.
    std::ifstream held(path, std::ios::binary);
    ASSERT_TRUE(held.is_open());
    EXPECT_EQ(profile->save(), -1);
  }
  EXPECT_EQ(TempDir::read(path), old);
  // Only "data" remains in the directory, so nothing is left behind under the new file's name.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data"});
#endif
}

}  // namespace
