// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/programsearch.h"
#include "support/tracefiles.h"

namespace {

using programsearch::candidates;
using programsearch::posixStyle;
using programsearch::windowsStyle;
typedef std::vector<std::string> Paths;

struct SearchCase {
  const char* name;
  const char* ownFolder;
  const char* searchPath;
  programsearch::Style style;
  Paths expected;
};

TEST(ProgramSearchTest, CandidatesInOrder) {
  const SearchCase cases[] = {
      // A path is taken exactly as given: nothing added, nothing searched.
      {"C:\\Agent", "C:\\zeb", "C:\\bin", windowsStyle, {"C:\\Agent"}},
      {"C:/kov/tool", "C:\\zeb", "C:\\bin", windowsStyle, {"C:/kov/tool"}},
      {"bin\\tool.cmd", "C:\\zeb", "C:\\bin", windowsStyle, {"bin\\tool.cmd"}},
      {"C:tool", "C:\\zeb", "C:\\bin", windowsStyle, {"C:tool"}},
      {"/opt/kov/tool", "/usr/bin", "/bin", posixStyle, {"/opt/kov/tool"}},
      {"./tool", "/usr/bin", "/bin", posixStyle, {"./tool"}},
      // A bare name: this program's folder, then PATH; ".exe" only on
      // Windows and only to a name without an extension.
      {"tool",
       "C:\\zeb",
       "C:\\bin;D:\\more\\",
       windowsStyle,
       {"C:\\zeb\\tool.exe", "C:\\bin\\tool.exe", "D:\\more\\tool.exe"}},
      {"tool.cmd", "C:\\", "C:\\bin", windowsStyle, {"C:\\tool.cmd", "C:\\bin\\tool.cmd"}},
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
    EXPECT_EQ(candidates(c.name, c.ownFolder, c.searchPath, c.style), c.expected)
        << c.name << " in " << c.ownFolder << " and " << c.searchPath;
  }
}

// Each skipped entry leaves a level-2 line in the trace.
TEST(ProgramSearchTest, RelativePathEntriesAreTraced) {
  for (programsearch::Style style : {posixStyle, windowsStyle}) {
    TraceFiles files;
    (void)candidates("tool", "", style == windowsStyle ? ".;C:\\bin" : ".:/bin", style);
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

TEST(ProgramSearchTest, FolderOfAnExecutable) {
  EXPECT_EQ(programsearch::folderOf("C:\\Program Files\\ZEB\\zeb.exe", windowsStyle), "C:\\Program Files\\ZEB");
  EXPECT_EQ(programsearch::folderOf("C:\\zeb.exe", windowsStyle), "C:\\");
  EXPECT_EQ(programsearch::folderOf("/usr/bin/zeb", posixStyle), "/usr/bin");
  EXPECT_EQ(programsearch::folderOf("/zeb", posixStyle), "/");
  EXPECT_EQ(programsearch::folderOf("zeb", posixStyle), "");
}

}  // namespace
