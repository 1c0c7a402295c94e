// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

// renameReplacing takes the place of what is there, or makes the new name;
// a failure leaves both names as they were.
TEST(PlatformFsTest, RenameReplacingReplacesMovesAndFailsCleanly) {
  struct Case {
    const char* what;
    bool sourceThere;
    bool targetThere;
    bool renames;
  };
  const Case cases[] = {
      {"replaces an existing file", true, true, true},
      {"moves to a new name", true, false, true},
      {"fails on a missing source", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string from = c.sourceThere ? dir.write("from", "new") : dir.file("from");
    std::string to = c.targetThere ? dir.write("to", "old") : dir.file("to");
    const platform::Result renamed = platform::renameReplacing(from.c_str(), to.c_str());
    EXPECT_EQ(renamed.ok(), c.renames);
    EXPECT_FALSE(std::filesystem::exists(from));
    if (c.renames) {
      EXPECT_EQ(TempDir::read(to), "new");
    } else {
      EXPECT_EQ(renamed.text(), portable::reason(ENOENT, 2));
      EXPECT_EQ(TempDir::read(to), "old");
    }
  }
}

// A directory is never replaced, and the file stays under its old name.
TEST(PlatformFsTest, RenameReplacingTakesNoDirectory) {
  TempDir dir;
  std::string from = dir.write("from", "new");
  dir.write("to/inside", "x");
  std::string to = dir.file("to");
  EXPECT_FALSE(platform::renameReplacing(from.c_str(), to.c_str()));
  EXPECT_EQ(TempDir::read(from), "new");
  EXPECT_EQ(TempDir::read(dir.file("to/inside")), "x");
}

}  // namespace
