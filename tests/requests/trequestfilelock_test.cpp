// SPDX-License-Identifier: Apache-2.0
#include "requests/trequestfilelock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "rado/jfile.h"
#include "rado/platform_lock.h"
#include "requests/trequestfile.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

// Fixture giving each test its own TempDir, with helpers to name files in it and to probe the lock
// from outside any TRequestFileLock.
class RequestFileLockTest : public ::testing::Test {
 protected:
  File file(const std::string& name) const { return File(dir.file(name).c_str()); }

  // Whether another lock handle on the file can have its lock now.
  bool freeForOthers(const std::string& name) const {
    // The probe takes its own handle through platform directly, so it sees the lock as a separate
    // holder would, and it closes that handle before returning whatever lockExclusive reported.
    const int other = platform::openLockHandle(dir.file(name).c_str(), false, nullptr);
    const bool taken = platform::lockExclusive(other) == platform::lockTaken;
    platform::closeLockHandle(other);
    return taken;
  }

  TempDir dir;
};

TEST_F(RequestFileLockTest, ExcludesOtherLocksUntilReleased) {
  // The content is checked again at the end: acquiring, releasing and destroying the lock must
  // leave the file's bytes as they were.
  dir.write("job#none#0#parsing", "K N N null 0     lrun x\r\n");
  {
    TRequestFileLock lock;
    // The third argument is the wait in seconds; with 0 a lock held elsewhere is reported at once
    // instead of being waited for.
    ASSERT_EQ(TRequestFileLock::locked, lock.acquire(file("job#none#0#parsing"), false, 0));
    EXPECT_FALSE(freeForOthers("job#none#0#parsing"));

    TRequestFileLock second;
    // A second TRequestFileLock in the same process is refused with busy, so the lock excludes
    // holders within one process and not only across processes.
    EXPECT_EQ(TRequestFileLock::busy, second.acquire(file("job#none#0#parsing"), false, 0));
    EXPECT_FALSE(second.isHeld());

    lock.release();
    EXPECT_TRUE(freeForOthers("job#none#0#parsing"));
    // Reacquiring after release shows one object can be used again; this hold is left for the
    // destructor to end.
    ASSERT_EQ(TRequestFileLock::locked, lock.acquire(file("job#none#0#parsing"), false, 0));
  }
  EXPECT_TRUE(freeForOthers("job#none#0#parsing")) << "destruction releases it";
  EXPECT_EQ("K N N null 0     lrun x\r\n", TempDir::read(dir.file("job#none#0#parsing")));
}

TEST_F(RequestFileLockTest, MissingFileIsGoneOrCreated) {
  TRequestFileLock lock;
  // Without the create flag a missing file is reported as gone, and nothing is made on disk.
  EXPECT_EQ(TRequestFileLock::gone, lock.acquire(file("a#S#1#inst"), false, 0));
  EXPECT_FALSE(file("a#S#1#inst").exists());

  ASSERT_EQ(TRequestFileLock::locked, lock.acquire(file("a#none#0#parsing"), true, 0));
  EXPECT_TRUE(file("a#none#0#parsing").exists());
  // With create set, a missing parent directory gives failed rather than gone, and so does a path
  // that names a directory.
  EXPECT_EQ(TRequestFileLock::failed, lock.acquire(file("no-such-dir/a#none#0#parsing"), true, 0));
  EXPECT_EQ(TRequestFileLock::failed, lock.acquire(File(dir.path().c_str()), false, 0)) << "a directory";
}

TEST_F(RequestFileLockTest, DeletesOnlyAnEmptyFileItCreated) {
  // Three cases: a file the lock created and left empty is removed; one it created that was then
  // written to is kept; one that already existed is kept even when empty.
  struct {
    const char* before;  // null: no file before
    const char* written;
    bool deleted;
  } cases[] = {
      {nullptr, "", true},
      {nullptr, "; half\r\n", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // The error_code overload keeps the first pass, where "f" does not exist yet, from throwing.
    std::filesystem::remove(dir.file("f"), ec);
    if (c.before != nullptr) dir.write("f", c.before);
    {
      TRequestFileLock lock;
      ASSERT_EQ(TRequestFileLock::locked, lock.acquire(file("f"), true, 0));
      // Only non-empty text is written, and only while the lock is still held, as a run that wrote
      // part of a request would.
      if (c.written[0] != 0) dir.write("f", c.written);
      lock.deleteIfCreatedEmpty();
    }
    // Windows removes a deleted file's name once its last handle, the lock's, is closed.
    EXPECT_EQ(!c.deleted, file("f").exists())
        << (c.before ? "existed" : "created") << ", wrote '" << c.written << "'";
  }
}

// The holder renames the file and only then lets the lock go: a run that
// waited for it must not take the renamed file for the one it found.
TEST_F(RequestFileLockTest, FileRenamedByTheHolderIsGone) {
  for (bool create : {false, true}) {
    SCOPED_TRACE(create ? "create" : "find");
    std::filesystem::remove(dir.file("j#S#7#ready"));  // a rename never replaces on Windows
    dir.write("j#S#7#install", "waiting\r\n");
    TRequestFileLock holder;
    ASSERT_EQ(TRequestFileLock::locked, holder.acquire(file("j#S#7#install"), false, 0));
    // The 200 ms sleep lets the waiter start waiting before the holder renames the file and only
    // then releases it.
    std::thread finisher([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::rename(dir.file("j#S#7#install").c_str(), dir.file("j#S#7#ready").c_str());
      holder.release();
    });

    TRequestFileLock waiter;
    // A 20-second wait is far longer than the holder's hold, so the outcome turns on the create
    // flag and not on the timeout.
    const TRequestFileLock::Result result = waiter.acquire(file("j#S#7#install"), create, 20);
    finisher.join();

    if (create) {
      // Made again under the name, and that new file is locked.
      EXPECT_EQ(TRequestFileLock::locked, result);
      EXPECT_EQ("", TempDir::read(dir.file("j#S#7#install")));
      EXPECT_FALSE(freeForOthers("j#S#7#install"));
    } else {
      EXPECT_EQ(TRequestFileLock::gone, result);
      EXPECT_FALSE(waiter.isHeld());
    }
    // In both passes the renamed file keeps its content: the waiter touched only the old name.
    EXPECT_EQ("waiting\r\n", TempDir::read(dir.file("j#S#7#ready")));
    waiter.release();
    // Removes the file made in the create pass so the next pass starts from the same state.
    std::filesystem::remove(dir.file("j#S#7#install"));
  }
}

// Another program (an editor, a log viewer, a virus scanner) holds the
// request file open: each of the run's calls on the file waits for it as for
// another run's lock, and fails with the system's reason when it holds on.
TEST_F(RequestFileLockTest, AnotherProgramsHoldIsWaitedOut) {
  enum Call { lockIt, openIt, renameIt, removeIt };
  struct Case {
    const char* what;
    Call call;
    const char* share;     // what the holder shares
    int heldMilliseconds;  // -1: past the wait
    int waitSeconds;
  };
  const Case cases[] = {
      {"lock, viewer sharing reading, let go", lockIt, "r", 300, 10},
      {"lock, viewer sharing reading, holding on", lockIt, "r", -1, 1},
      {"lock, sharing nothing, let go", lockIt, "", 300, 10},
      {"lock, sharing nothing, holding on", lockIt, "", -1, 1},
      {"open, sharing nothing, let go", openIt, "", 300, 10},
      {"open, sharing nothing, no wait", openIt, "", -1, 0},
      {"rename, sharing reading and writing, let go", renameIt, "rw", 300, 10},
      {"rename, sharing reading and writing, holding on", renameIt, "rw", -1, 1},
      {"rename, sharing deletion too", renameIt, "rwd", -1, 0},
      {"remove, sharing reading and writing, let go", removeIt, "rw", 300, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const std::string path = here.write("K#S#7#install", "K N N wait 7     inst x\r\n");
    // HeldFile keeps the file open as another program would, sharing only the access letters
    // given: r for reading, w for writing, d for deletion.
    portable::HeldFile held(path, c.share);
    // GTEST_SKIP returns from the test body, so when one case cannot hold the file, none of the
    // later cases run.
    if (!held.holds()) GTEST_SKIP() << "no program holds a file against a rename here";
    std::thread letGo([&] {
      if (c.heldMilliseconds < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMilliseconds));
      held.release();
    });
    // A call succeeds when the holder lets go inside the wait or shares deletion: "rename, sharing
    // deletion too" never lets go yet succeeds with a wait of 0, while "open, sharing nothing, no
    // wait" fails.
    const bool succeeds = c.heldMilliseconds >= 0 || std::string(c.share).find('d') != std::string::npos;
    platform::Result result;
    TRequestFileLock lock;
    if (c.call == lockIt) {
      const TRequestFileLock::Result locked = lock.acquire(File(path.c_str()), false, c.waitSeconds);
      EXPECT_EQ(locked, succeeds ? TRequestFileLock::locked : TRequestFileLock::failed);
      // The lock's failure text is wrapped in a platform::Result so all four calls are checked by
      // the same lines below.
      if (locked != TRequestFileLock::locked) result = platform::Result::failure(1, lock.failure());
    } else if (c.call == openIt) {
      TRequestFile file(File(path.c_str()), c.waitSeconds);
      result = file.failure();
      EXPECT_EQ(file.hasFailed(), !succeeds);
    } else if (c.call == renameIt) {
      File moving(path.c_str());
      result =
          retryWhileHeld(c.waitSeconds, [&] { return moving.renameTo(File(here.file("K#S#7#ready").c_str())); });
    } else {
      result = retryWhileHeld(c.waitSeconds, [&] { return File(path.c_str()).deleteFile(); });
    }
    // The thread is joined before releasing; in the -1 cases it returned at once, so this release
    // is what ends the hold.
    letGo.join();
    held.release();
    EXPECT_EQ(result.ok(), succeeds) << result.text();
    if (!succeeds) {
      // A failed call must carry the system's sharing-violation text and leave the file's content
      // untouched.
      EXPECT_NE(result.text().find("haring violation"), std::string::npos) << result.text();
      EXPECT_EQ(TempDir::read(path), "K N N wait 7     inst x\r\n") << "the file is as it was";
    }
  }
}

}  // namespace
