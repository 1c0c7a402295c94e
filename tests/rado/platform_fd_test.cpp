// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "support/fifo.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

// A file the program holds open can still be renamed and removed, by the
// program itself or by another run: its opens share deletion too.
TEST(PlatformFdTest, FileHeldOpenCanBeRenamedAndRemoved) {
  TempDir dir;
  const std::string first = dir.write("K#none#0#parsing", "K N N null\r\n");
  const std::string second = dir.file("K#S#7#install");
  for (int mode : {static_cast<int>(platform::openRead), platform::openRead | platform::openWrite,
                   platform::openWrite | platform::openAppend}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const int fd = platform::openFile(first.c_str(), mode);
    ASSERT_GE(fd, 0);
    const platform::Result renamed = platform::renameNoReplace(first.c_str(), second.c_str());
    EXPECT_TRUE(renamed) << renamed.text();
    const platform::Result back = platform::renameReplacing(second.c_str(), first.c_str());
    EXPECT_TRUE(back) << back.text();
    EXPECT_TRUE(platform::closeFd(fd));
  }
  const int fd = platform::openFile(first.c_str(), platform::openRead | platform::openWrite);
  ASSERT_GE(fd, 0);
  const platform::Result removed = platform::removeFile(first.c_str());
  EXPECT_TRUE(removed) << removed.text();
  EXPECT_TRUE(platform::closeFd(fd));
  EXPECT_FALSE(std::filesystem::exists(first));
}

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
// once, for reading and for writing alike.
TEST(PlatformFdTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  const int trace = platform::openWrite | platform::openCreate | platform::openAppend;
  struct Case {
    std::string path;
    int flags;
    bool opens;
  };
  std::vector<Case> cases = {
      {portable::nullDevice, platform::openRead, false},
      {portable::nullDevice, platform::openRead | platform::openWrite, false},
      {portable::nullDevice, trace, false},
      {portable::nullDevice, platform::openWrite | platform::openPrivate, false},
      {dir.path(), trace, false},
  };
#ifdef _WIN32
  for (const Case& c : cases) {
    int fd = platform::openFile(c.path.c_str(), c.flags);
    EXPECT_EQ(fd >= 0, c.opens) << c.path << " flags " << c.flags;
    EXPECT_TRUE(platform::closeFd(fd));
  }
#else
  std::string fifo = dir.file("fifo");
  ASSERT_TRUE(makeFifo(fifo));
  cases.insert(cases.end(), {
                                {fifo, platform::openRead, false},
                                {fifo, platform::openRead | platform::openWrite | platform::openCreate, false},
                                {fifo, trace, false},
                                {fifo, platform::openWrite | platform::openCreate | platform::openTruncate, false},
                            });
  for (const Case& c : cases) {
    int fd = -2;
    EXPECT_TRUE(returnsAtOnce(fifo, [&] { fd = platform::openFile(c.path.c_str(), c.flags); }))
        << c.path << " flags " << c.flags;
    EXPECT_EQ(fd >= 0, c.opens) << c.path << " flags " << c.flags;
    EXPECT_TRUE(platform::closeFd(fd));
  }
#endif
}

// A device takes the bytes and keeps no file: the trace, the message log, a
// request file, the data file or a copy written into one would be lost. On
// Windows a device's name in any folder and with any extension is one, and
// is never even opened.
TEST(PlatformFdTest, ADeviceIsNeverWritten) {
  TempDir dir;
  std::vector<std::string> devices = {"NUL", "nul.txt", "COM1", "aux.log", dir.file("con.txt"), "\\\\.\\NUL"};
  if (!portable::windows) {
    devices = {"/dev/null", "/dev/zero", dir.file("null-link")};
    std::filesystem::create_symlink("/dev/null", dir.file("null-link"));
  }
  const int writes[] = {
      platform::openWrite | platform::openCreate | platform::openAppend,    // trace, message log
      platform::openWrite | platform::openCreate | platform::openTruncate,  // a file written anew
      platform::openRead | platform::openWrite | platform::openCreate,      // a request file
      platform::openWrite,
  };
  for (const std::string& device : devices) {
    for (int flags : writes) {
      const int fd = platform::openFile(device.c_str(), flags);
      EXPECT_EQ(fd, -1) << device << " flags " << flags;
      EXPECT_TRUE(platform::closeFd(fd));
    }
  }
  // A file of a disk, beside them, is written.
  for (int flags : writes) {
    const int fd = platform::openFile(dir.file("plain.txt").c_str(), flags | platform::openCreate);
    EXPECT_GE(fd, 0) << "flags " << flags;
    EXPECT_TRUE(platform::closeFd(fd));
  }
}

TEST(PlatformFdTest, AppendCreatesAndAddsToTheEnd) {
  TempDir dir;
  std::string p = dir.file("a.txt");
  for (const char* part : {"ab", "cd"}) {
    int fd = platform::openFile(p.c_str(), platform::openWrite | platform::openCreate | platform::openAppend);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::writeFd(fd, part, 2));
    EXPECT_TRUE(platform::closeFd(fd));
  }
  EXPECT_EQ(TempDir::read(p), "abcd");
}

// Exclusive creation makes a new file only: whatever holds the name already,
// a file, a directory or a link that leads nowhere, stays as it is and no
// file appears where a link points.
TEST(PlatformFdTest, ExclusiveCreationTakesOnlyAFreeName) {
  TempDir dir;
  const int flags = platform::openWrite | platform::openExclusive | platform::openPrivate | platform::openNoFollow;
  int fd = platform::openFile(dir.file("free").c_str(), flags);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(platform::writeFd(fd, "new", 3));
  EXPECT_TRUE(platform::closeFd(fd));
  EXPECT_EQ(TempDir::read(dir.file("free")), "new");

  dir.write("file", "old");
  dir.write("folder/inside", "x");
  std::vector<std::string> taken = {"file", "folder"};
  if (portable::makeSymbolicLink(dir.file("nowhere"), dir.file("dangling"))) taken.push_back("dangling");
  for (const std::string& name : taken) {
    EXPECT_EQ(platform::openFile(dir.file(name).c_str(), flags), -1) << name;
  }
  EXPECT_EQ(TempDir::read(dir.file("file")), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}

// A close says how it went: no descriptor closes as success, and a
// descriptor that is not open (closed already) is a failure with its reason.
TEST(PlatformFdTest, CloseReportsItsResult) {
  EXPECT_TRUE(platform::closeFd(-1));
  SKIP_ON_WINDOWS("the C run time ends a program that closes a descriptor it does not have");
  TempDir dir;
  const int fd = platform::openFile(dir.file("f").c_str(), platform::openWrite | platform::openCreate);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(platform::closeFd(fd));
  const platform::Result again = platform::closeFd(fd);
  EXPECT_FALSE(again);
  EXPECT_EQ(again.code(), EBADF);
  EXPECT_FALSE(again.text().empty());
}

}  // namespace
