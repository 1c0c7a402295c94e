// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/programsearch.h"
#include "support/tracefiles.h"

namespace {

using programsearch::candidates;
using programsearch::nameEndedAtBlank;
using programsearch::posixStyle;
using programsearch::wholeName;
using programsearch::windowsStyle;
typedef std::vector<std::string> Paths;

struct SearchCase {
  const char* name;
  const char* ownFolder;
  const char* searchPath;
  programsearch::Style style;
  Paths expected;
  programsearch::NameForm form = wholeName;
};

TEST(ProgramSearchTest, CandidatesInOrder) {
  const SearchCase cases[] = {
      // A path is taken as given, nothing searched. On Windows a whole name
      // whose last part has no extension is tried with ".exe" first, as the
      // system's start does; no other extension.
      {"C:\\my dir\\rec prog",
       "C:\\zeb",
       "C:\\bin",
       windowsStyle,
       {"C:\\my dir\\rec prog.exe", "C:\\my dir\\rec prog"}},
      {"C:\\my.dir\\prog", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\my.dir\\prog.exe", "C:\\my.dir\\prog"}},
      {"C:/kov/tool", "C:\\zeb", "C:\\bin", windowsStyle, {"C:/kov/tool.exe", "C:/kov/tool"}},
      {"C:tool", "C:\\zeb", "C:\\bin", windowsStyle, {"C:tool.exe", "C:tool"}},
      {"C:\\kov\\my.tool", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\kov\\my.tool"}},
      {"C:/kov/tool.exe", "C:\\zeb", "C:\\bin", windowsStyle, {"C:/kov/tool.exe"}},
      {"bin\\tool.cmd", "C:\\zeb", "C:\\bin", windowsStyle, {"bin\\tool.cmd"}},
      // A trailing dot is an empty extension: Windows adds nothing either.
      {"C:\\kov\\tool.", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\kov\\tool."}},
      // A name a blank ended may be "C:\Agent" of an unquoted
      // "C:\Agent Tools\tool.exe": exactly as given, never "C:\Agent.exe".
      {"C:\\Agent", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\Agent"}, nameEndedAtBlank},
      {"C:\\Agent", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\Agent.exe", "C:\\Agent"}},
      {"..\\Agent", "C:\\zeb", "C:\\bin", windowsStyle, {"..\\Agent"}, nameEndedAtBlank},
      // Linux has no extensions: nothing is added to a path, whole or not.
      {"/opt/kov/tool", "/usr/bin", "/bin", posixStyle, {"/opt/kov/tool"}},
      {"/opt/my dir/rec prog", "/usr/bin", "/bin", posixStyle, {"/opt/my dir/rec prog"}},
      {"/opt/Agent", "/usr/bin", "/bin", posixStyle, {"/opt/Agent"}, nameEndedAtBlank},
      {"./tool", "/usr/bin", "/bin", posixStyle, {"./tool"}},
      // A bare name: this program's folder, then PATH; ".exe" only on
      // Windows and only to a name without an extension.
      {"tool",
       "C:\\zeb",
       "C:\\bin;D:\\more\\",
       windowsStyle,
       {"C:\\zeb\\tool.exe", "C:\\bin\\tool.exe", "D:\\more\\tool.exe"}},
      {"tool.cmd", "C:\\", "C:\\bin", windowsStyle, {"C:\\tool.cmd", "C:\\bin\\tool.cmd"}},
      // A bare name is only searched in fixed folders, whole or not ("cmd /c").
      {"cmd", "", "C:\\w\\system32", windowsStyle, {"C:\\w\\system32\\cmd.exe"}, nameEndedAtBlank},
      {"tool",
       "/usr/bin",
       "/bin:/usr/local/bin",
       posixStyle,
       {"/usr/bin/tool", "/bin/tool", "/usr/local/bin/tool"}},
      // Windows: empty entries mean nothing, quotes hold a ";". An entry
      // relative to the current folder is skipped: "." and "bin", "C:bin",
      // and on POSIX the empty one that would mean the current folder.
      {"tool", "", ";\"C:\\a;b\";;C:\\bin;", windowsStyle, {"C:\\a;b\\tool.exe", "C:\\bin\\tool.exe"}},
      {"tool",
       "",
       ".;bin;C:bin;\\\\srv\\share\\bin;\\bin;D:/bin",
       windowsStyle,
       {"\\\\srv\\share\\bin\\tool.exe", "\\bin\\tool.exe", "D:/bin\\tool.exe"}},
      {"tool", "/usr/bin", "/bin::/sbin:.:bin", posixStyle, {"/usr/bin/tool", "/bin/tool", "/sbin/tool"}},
      {"tool", "", "", windowsStyle, {}},
      // A ":" after the drive names a stream on Windows: no program.
      {"C:\\kov\\tool.exe:x", "C:\\zeb", "C:\\bin", windowsStyle, {}},
      {"tool:x", "C:\\zeb", "C:\\bin", windowsStyle, {}},
      {"/opt/kov/to:ol", "/usr/bin", "/bin", posixStyle, {"/opt/kov/to:ol"}},
      {"", "C:\\zeb", "C:\\bin", windowsStyle, {}},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(candidates(c.name, c.ownFolder, c.searchPath, c.style, c.form), c.expected)
        << c.name << (c.form == wholeName ? " (whole)" : " (ended at a blank)") << " in " << c.ownFolder << " and "
        << c.searchPath;
  }
}

// Each skipped entry leaves a level-2 line in the trace.
TEST(ProgramSearchTest, RelativePathEntriesAreTraced) {
  for (programsearch::Style style : {posixStyle, windowsStyle}) {
    TraceFiles files;
    (void)candidates("tool", "", style == windowsStyle ? ".;C:\\bin" : ".:/bin", style, wholeName);
    EXPECT_NE(files.trace().find("[W] programsearch::candidates()  PATH entry '.' is relative to the current "
                                 "folder: not searched\r\n"),
              std::string::npos)
        << files.trace();
  }
}

// Windows starts no program at a path of 260 characters or more.
TEST(ProgramSearchTest, StartableLength) {
  EXPECT_TRUE(programsearch::startableLength(std::string(259, 'p'), windowsStyle));
  EXPECT_FALSE(programsearch::startableLength(std::string(260, 'p'), windowsStyle));
  EXPECT_TRUE(programsearch::startableLength(std::string(4000, 'p'), posixStyle));
}

// Nor in a current folder that reaches 260 characters with the "\" the
// system keeps at its end (Wine lets no program stand in one).
TEST(ProgramSearchTest, StartableFolder) {
  const struct {
    std::string folder;
    programsearch::Style style;
    bool startable;
  } cases[] = {
      {"C:\\" + std::string(255, 'd'), windowsStyle, true},  // 258 characters, 259 with its "\"
      {"C:\\" + std::string(256, 'd'), windowsStyle, false},
      {"C:\\" + std::string(255, 'd') + "\\", windowsStyle, true},
      {"C:\\" + std::string(256, 'd') + "\\", windowsStyle, false},
      {"C:\\", windowsStyle, true},
      {"\\\\server\\share\\" + std::string(300, 'd'), windowsStyle, false},
      {"/" + std::string(4000, 'd'), posixStyle, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(programsearch::startableFolder(c.folder, c.style), c.startable) << c.folder.size() << " characters";
  }
}

TEST(ProgramSearchTest, FolderOfAnExecutable) {
  EXPECT_EQ(programsearch::folderOf("C:\\Program Files\\ZEB\\zeb.exe", windowsStyle), "C:\\Program Files\\ZEB");
  EXPECT_EQ(programsearch::folderOf("C:\\zeb.exe", windowsStyle), "C:\\");
  EXPECT_EQ(programsearch::folderOf("/usr/bin/zeb", posixStyle), "/usr/bin");
  EXPECT_EQ(programsearch::folderOf("/zeb", posixStyle), "/");
  EXPECT_EQ(programsearch::folderOf("zeb", posixStyle), "");
}

}  // namespace
