// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

// A path of 260 characters or more (Windows' MAX_PATH) works as a short
// one: folders made and listed, a file written, read, renamed and removed.
TEST(PlatformFsTest, LongPathsWorkLikeShortOnes) {
  TempDir dir;
  std::string folder = dir.path();
  const std::string part(60, 'f');
  // Four nested folders of 61 characters each, plus separators, push the folder path well past 260
  // characters before the file name is added.
  for (int i = 0; i < 4; ++i) {
    folder = portable::join(folder, part + std::to_string(i));
    const platform::Result made = platform::makeDirectory(folder.c_str());
    ASSERT_TRUE(made) << folder.size() << " characters: " << made.text();
  }
  const std::string file = portable::join(folder, std::string(40, 'k') + "#none#0#parsing");
  const std::string renamed = portable::join(folder, std::string(40, 'k') + "#KSRV01#41#install");
  // Makes sure the test really crosses the limit, whatever length the temporary directory has.
  ASSERT_GE(file.size(), 300u);

  const int out = platform::openFile(file.c_str(), platform::openWrite | platform::openCreate);
  ASSERT_GE(out, 0) << platform::lastErrorText();
  EXPECT_TRUE(platform::writeFd(out, "K N N null\r\n", 12));
  EXPECT_TRUE(platform::closeFd(out));
  // Access, status and full-path lookups must also take the long path. fullPath is expected to
  // give the same string back for this path.
  EXPECT_TRUE(platform::accessPath(file.c_str(), platform::accessRead));
  platform::FileStatus status;
  ASSERT_TRUE(platform::statPath(file.c_str(), &status));
  EXPECT_TRUE(status.isRegular);
  EXPECT_EQ(status.size, 12);
  ASSERT_TRUE(platform::statPath(folder.c_str(), &status));
  EXPECT_TRUE(status.isDirectory);
  std::string full;
  ASSERT_TRUE(platform::fullPath(file.c_str(), &full));
  EXPECT_EQ(full, file);

  // renameNoReplace succeeds here because the target name is free.
  const platform::Result moved = platform::renameNoReplace(file.c_str(), renamed.c_str());
  EXPECT_TRUE(moved) << moved.text();
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::listDirectory(folder.c_str(), &entries));
  std::vector<std::string> names;
  for (const platform::DirectoryEntry& entry : entries) {
    // Any "." and ".." entries are dropped, so only the renamed file should remain.
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  }
  EXPECT_EQ(names, std::vector<std::string>{std::string(40, 'k') + "#KSRV01#41#install"});
  const int in = platform::openFile(renamed.c_str(), platform::openRead);
  ASSERT_GE(in, 0) << platform::lastErrorText();
  // The zeroed buffer is larger than the 12 bytes read, so a NUL follows them and
  // std::string(bytes) stops there.
  char bytes[32] = {};
  EXPECT_EQ(platform::readFd(in, bytes, sizeof bytes), 12);
  EXPECT_TRUE(platform::closeFd(in));
  EXPECT_EQ(std::string(bytes), "K N N null\r\n");

  const platform::Result removed = platform::removeFile(renamed.c_str());
  EXPECT_TRUE(removed) << removed.text();
  // Only the innermost folder is removed, which works because the file removed before it left the
  // folder empty.
  const platform::Result gone = platform::removeDirectory(folder.c_str());
  EXPECT_TRUE(gone) << gone.text();
}

// renameReplacing takes the place of what is there, or makes the new name;
// a failure leaves both names as they were.
TEST(PlatformFsTest, RenameReplacingReplacesMovesAndFailsCleanly) {
  struct Case {
    const char* what;
    bool sourceThere;
    bool targetThere;
    bool renames;
  };
  // Each case gets its own TempDir, so files from one case never reach the next.
  const Case cases[] = {
      {"replaces an existing file", true, true, true},
      {"moves to a new name", true, false, true},
      {"fails on a missing source", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // write creates the file and returns its path, while file only builds the path. A missing
    // source or target is made that way.
    std::string from = c.sourceThere ? dir.write("from", "new") : dir.file("from");
    std::string to = c.targetThere ? dir.write("to", "old") : dir.file("to");
    const platform::Result renamed = platform::renameReplacing(from.c_str(), to.c_str());
    EXPECT_EQ(renamed.ok(), c.renames);
    // The source name is gone in every case, either moved away or missing from the start.
    EXPECT_FALSE(std::filesystem::exists(from));
    if (c.renames) {
      EXPECT_EQ(TempDir::read(to), "new");
    } else {
      // The failure text is expected to match the reason text for ENOENT with the code 2.
      EXPECT_EQ(renamed.text(), portable::reason(ENOENT, 2));
      EXPECT_EQ(TempDir::read(to), "old");
    }
  }
}

// A directory is never replaced, and the file stays under its old name.
TEST(PlatformFsTest, RenameReplacingTakesNoDirectory) {
  // The target is a non-empty directory. The rename fails, and both the file and the directory's
  // contents stay as they were.
  TempDir dir;
  std::string from = dir.write("from", "new");
  dir.write("to/inside", "x");
  std::string to = dir.file("to");
  EXPECT_FALSE(platform::renameReplacing(from.c_str(), to.c_str()));
  EXPECT_EQ(TempDir::read(from), "new");
  EXPECT_EQ(TempDir::read(dir.file("to/inside")), "x");
}

}  // namespace
