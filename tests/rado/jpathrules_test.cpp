// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "rado/jpathrules.h"
#include "rado/jstring.h"

using pathrules::posixRules;
using pathrules::windowsRules;

namespace {

// Converts to std::string so that a failed EXPECT_EQ prints readable text.
std::string narrow(const String& s) { return s.toMultiByte(); }

}  // namespace

// ".." never climbs above an absolute root, which stays as written; a
// relative path (a drive-relative "X:" one too) keeps what climbs above its
// start.
TEST(PathRulesTest, DotDotStopsAtTheRoot) {
  // Under POSIX rules a backslash is an ordinary character and "C:" is an ordinary name, so
  // "C:/../victim" becomes "victim" and "a\\..\\b" stays as written. "a\\.." resolves to "."
  // rather than to an empty path.
  const struct {
    pathrules::Rules rules;
    const char* path;
    const char* resolved;
  } cases[] = {
      {windowsRules, "C:\\..\\victim", "C:\\victim"},
      {windowsRules, "C:\\a\\..\\..", "C:\\"},
      {windowsRules, "C:/a/../../b", "C:/b"},
      {windowsRules, "c:\\.", "c:\\"},
      {windowsRules, "C:..\\x", "C:..\\x"},
      {windowsRules, "C:a\\..\\..\\x", "C:..\\x"},
      {windowsRules, "C:a\\..", "C:"},
      {windowsRules, "\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
      {windowsRules, "\\\\server\\share\\a\\..\\..\\..", "\\\\server\\share\\"},
      {windowsRules, "\\..\\x", "\\x"},
      {windowsRules, "a\\..\\..\\x", "..\\x"},
      {windowsRules, "top\\sub\\..", "top"},
      {windowsRules, "a\\..", "."},
      {windowsRules, "C:\\plain\\name", "C:\\plain\\name"},
      {posixRules, "/../victim", "/victim"},
      {posixRules, "/a/../..", "/"},
      {posixRules, "C:/../victim", "victim"},
      {posixRules, "a\\..\\b", "a\\..\\b"},
      {posixRules, "a/../../x", "../x"},
      {posixRules, "top/./sub/../", "top"},
  };
  for (const auto& c : cases) {
    // The trailing stream names the rule set in the failure text.
    EXPECT_EQ(narrow(pathrules::withDotsResolved(String(c.path), c.rules)), c.resolved)
        << c.path << (c.rules == windowsRules ? " (Windows)" : " (POSIX)");
  }
}

// rootLength counts the root's characters. "C:\\x" gives 3, and drive-relative "C:x" only the 2 of
// "C:". A share root "\\\\srv\\sh\\" is 2+3+1+2+1 = 9 characters, and 8 without its last
// separator. Under POSIX only "/" is a root.
TEST(PathRulesTest, RootLength) {
  const struct {
    pathrules::Rules rules;
    const char* path;
    int length;
  } cases[] = {
      {windowsRules, "C:\\x", 3},       {windowsRules, "C:/x", 3}, {windowsRules, "C:x", 2},
      {windowsRules, "\\x", 1},         {windowsRules, "x\\y", 0}, {windowsRules, "\\\\srv\\sh\\x", 9},
      {windowsRules, "\\\\srv\\sh", 8}, {windowsRules, "", 0},     {posixRules, "/x", 1},
      {posixRules, "C:/x", 0},          {posixRules, "\\x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pathrules::rootLength(String(c.path), c.rules), c.length) << c.path;
}

// On Windows a ":" that is not the drive's names a stream, or nothing.
TEST(PathRulesTest, AColonAfterTheDrive) {
  const struct {
    const char* path;
    bool windows;
  } cases[] = {
      {"C:\\dir\\f.txt", false}, {"C:f.txt", false},           {"f.txt", false},       {"\\\\?\\C:\\f.txt", false},
      {"f.txt:ads", true},       {"C:\\dir\\f.txt:ads", true}, {"C:\\dir:x\\f", true}, {"C::x", true},
      {"1:\\x", true},           {"\\\\?\\C:\\f:s", true},     {"f.txt::$DATA", true},
  };
  // Neither the drive colon at index 1 nor the one behind the "\\\\?\\" prefix counts as a stream
  // colon. "1:\\x" does count, since a digit is no drive letter, and so does the second colon of
  // "C::x". POSIX never reports one.
  for (const auto& c : cases) {
    EXPECT_EQ(pathrules::hasStreamColon(String(c.path), windowsRules), c.windows) << c.path;
    EXPECT_FALSE(pathrules::hasStreamColon(String(c.path), posixRules)) << c.path;
  }
}

// Two names of one folder name one file: on Windows without letter case and
// without trailing dots and blanks.
TEST(PathRulesTest, SameName) {
  // Trailing ". . " is ignored on Windows, and "" matches "." once its dot is dropped. \xC9 and
  // \xE9 match, while \xD7 and \xF7, which differ by the same 0x20 bit, do not, so case folding is
  // not a bare bit flip.
  const struct {
    const char* a;
    const char* b;
    bool windows;
    bool posix;
  } cases[] = {
      {"Vjob", "Vjob", true, true},
      {"Vjob", "VJOB", true, false},
      {"Vjob", "Vjob.", true, false},
      {"Vjob", "vjob. . ", true, false},
      {"Vjob", "Vjo", false, false},
      {"Vjob", "Vjob.x", false, false},
      {"r\xC9sum\xC9", "r\xE9sum\xE9", true, false},
      {"a\xD7", "a\xF7", false, false},
      {"", ".", true, false},
  };
  // Each pair is checked in both orders under Windows rules, which shows the comparison is
  // symmetric.
  for (const auto& c : cases) {
    EXPECT_EQ(pathrules::sameName(String(c.a), String(c.b), windowsRules), c.windows) << c.a << " " << c.b;
    EXPECT_EQ(pathrules::sameName(String(c.b), String(c.a), windowsRules), c.windows) << c.b << " " << c.a;
    // Under POSIX rules only byte-identical names match.
    EXPECT_EQ(pathrules::sameName(String(c.a), String(c.b), posixRules), c.posix) << c.a << " " << c.b;
  }
  EXPECT_TRUE(pathrules::endsWithDotOrBlank(String("Vjob.")));
  EXPECT_TRUE(pathrules::endsWithDotOrBlank(String("Vjob ")));
  EXPECT_FALSE(pathrules::endsWithDotOrBlank(String("Vjob")));
  // An empty name ends in nothing, so the answer is false.
  EXPECT_FALSE(pathrules::endsWithDotOrBlank(String("")));
}

// Windows opens its devices under these names in any folder.
TEST(PathRulesTest, DeviceNames) {
  const struct {
    const char* path;
    bool windows;
  } cases[] = {
      {"NUL", true},
      {"nul.txt", true},
      {"C:\\dir\\COM1", true},
      {"aux.log", true},
      {"C:con", true},
      {"lpt9.tar.gz", true},
      {"NUL.", true},
      {"nul .txt", true},
      {"\\\\.\\pipe\\x", true},
      {"conout$", true},
      {"C:\\dir\\nul\\x", false},
      {"null", false},
      {"COM10", false},
      {"COMA", false},
      {"xnul", false},
      {"a.nul", false},
      {"", false},
      {"C:\\", false},
  };
  // A device name counts with an extension ("nul.txt", "lpt9.tar.gz"), with blanks or a dot behind
  // it, and after a drive ("C:con"). It counts only as the last component ("C:\\dir\\nul\\x" is
  // false). "COM10" and "COMA" are not devices. Under POSIX rules nothing is.
  for (const auto& c : cases) {
    EXPECT_EQ(pathrules::namesDevice(String(c.path), windowsRules), c.windows) << c.path;
    EXPECT_FALSE(pathrules::namesDevice(String(c.path), posixRules)) << c.path;
  }
}
