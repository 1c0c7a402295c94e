#include <gtest/gtest.h>

#include "rado/platform_fd.h"
#include "support/tempdir.h"

namespace {

TEST(PlatformFdTest, DirectoryDoesNotOpenAsAFile) {
  TempDir dir;
  EXPECT_EQ(platform::openFile(dir.path().c_str(), platform::openRead), -1);
  for (int mode : {static_cast<int>(platform::openWrite), platform::openRead | platform::openWrite,
                   platform::openWrite | platform::openCreate | platform::openAppend,
                   platform::openWrite | platform::openCreate | platform::openTruncate}) {
    EXPECT_EQ(platform::openFile(dir.path().c_str(), mode), -1) << "mode " << mode;
  }
}

TEST(PlatformFdTest, AppendCreatesAndAddsToTheEnd) {
  TempDir dir;
  std::string p = dir.file("a.txt");
  for (const char* part : {"ab", "cd"}) {
    int fd = platform::openFile(p.c_str(), platform::openWrite | platform::openCreate | platform::openAppend);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::writeFd(fd, part, 2), 2);
    platform::closeFd(fd);
  }
  EXPECT_EQ(TempDir::read(p), "abcd");
}

}  // namespace
