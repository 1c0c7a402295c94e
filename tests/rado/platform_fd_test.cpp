#include <gtest/gtest.h>

#include "rado/platform_fd.h"
#include "support/fifo.h"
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

// A FIFO, a device or a directory where a file is expected is refused at
// once: reading needs a regular file; writing (the trace and the message
// log) takes what opens without waiting, which a FIFO without reader does
// not.
TEST(PlatformFdTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  std::string fifo = dir.file("fifo");
  ASSERT_TRUE(makeFifo(fifo));
  const int trace = platform::openWrite | platform::openCreate | platform::openAppend;
  const struct {
    std::string path;
    int flags;
    bool opens;
  } cases[] = {
      {fifo, platform::openRead, false},
      {fifo, platform::openRead | platform::openWrite | platform::openCreate, false},
      {fifo, trace, false},
      {fifo, platform::openWrite | platform::openCreate | platform::openTruncate, false},
      {"/dev/null", platform::openRead, false},
      {"/dev/null", platform::openRead | platform::openWrite, false},
      {"/dev/null", trace, true},
      {dir.path(), trace, false},
  };
  for (const auto& c : cases) {
    int fd = -2;
    EXPECT_TRUE(returnsAtOnce(fifo, [&] { fd = platform::openFile(c.path.c_str(), c.flags); }))
        << c.path << " flags " << c.flags;
    EXPECT_EQ(fd >= 0, c.opens) << c.path << " flags " << c.flags;
    platform::closeFd(fd);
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
