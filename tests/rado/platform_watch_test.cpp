// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "rado/platform_sync.h"
#include "rado/platform_watch.h"
#include "support/tempdir.h"

namespace {

// A file that appeared since the watch was made ends the next wait: were it
// missed, the wait below would last ten minutes.
TEST(FolderWatchTest, AWaitEndsOnceAFileHasAppeared) {
  TempDir dir;
  platform::FolderWatch watch(dir.path().c_str());
  if (!watch.watching()) GTEST_SKIP() << "no folder watch on this system";

  for (const char* name : {"a#SRV01#7#install", "b#SRV01#8#install"}) {
    dir.write(name, "");
    watch.wait(600000);
  }
}

TEST(FolderWatchTest, WithoutAWatchAWaitIsASleep) {
  TempDir dir;
  platform::FolderWatch watch(dir.file("missing").c_str());

  EXPECT_FALSE(watch.watching());
  watch.wait(1);
  watch.wait(0);
}

TEST(SyncDirectoryTest, SyncsAFolderAndRefusesAMissingOne) {
  TempDir dir;

  EXPECT_TRUE(platform::syncDirectory(dir.path().c_str()).ok());
  EXPECT_EQ(platform::syncDirectory("").ok(), false);
}

}  // namespace
