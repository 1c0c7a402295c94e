// SPDX-License-Identifier: Apache-2.0
#include "driver/zebtermination.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/requestfiles.h"
#include "driver/zebrunstate.h"
#include "driver/zebsettings.h"
#include "rado/jarray.h"
#include "rado/platform_lock.h"
#include "rado/trace.h"
#include "requests/trequestfilelock.h"
#include "requests/trequestfilename.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace {

struct MatchCase {
  const char16_t* mask;
  const char16_t* name;
  bool accepted;
};

TEST(WildcardFilterTest, MatchesTheWholeName) {
  const MatchCase cases[] = {
      {u"", u"", true},
      {u"", u"a", false},
      {u"abc", u"abc", true},
      // Names compared as the file system compares them.
      {u"abc", u"ABC", portable::windows},
      {u"abc", u"ab", false},
      {u"ab", u"abc", false},
      {u"?", u"a", true},
      {u"?", u"", false},
      {u"a?c", u"abc", true},
      {u"??", u"a", false},
      {u"*", u"", true},
      {u"*", u"anything", true},
      {u"***", u"", true},
      {u"a*", u"a", true},
      {u"*?", u"", false},
      {u"a**b", u"ab", true},
      {u"*a", u"ba", true},
      {u"*a", u"ab", false},
      {u"a*b*c", u"axxbyyc", true},
      {u"a*b*c", u"axxbyy", false},
      // The first "a" tried for "*a?c" is the wrong one.
      {u"*a?c", u"abaxc", true},
      {u"*ab", u"aaab", true},
      {u"*#SRV01#42#*", u"job1#SRV01#42#send", true},
      {u"*#SRV01#42#*", u"job1#SRV01#420#send", false},
      {u"*#SRV01#42#*", u"job1#srv01#42#send", portable::windows},
      {u"*#SRV01#42#*", u"temp", false},
      {u"*#S?V*#42#*", u"job1#SRV01#42#send", true},
  };
  for (const MatchCase& c : cases) {
    WildcardFilter filter{String(c.mask)};
    const String name(c.name);
    EXPECT_EQ(c.accepted, filter.accept(nullptr, &name))
        << String(c.mask).toMultiByte() << " on " << name.toMultiByte();
  }
}

// A KOV directory with waiting request files below topology/.
class TerminationTest : public ::testing::Test {
 protected:
  // First made, last gone: whatever the program under test sets in the
  // process's environment goes with the test.
  ScopedEnvironment environment_;

  void SetUp() override {
    RunState::kovDirectory = String(dir.file("kov/").c_str());
    RunState::requestDirectory = String();
    requests("ksp2_srv01", "job1#SRV01#42#send");
    requests("ksp2_srv01", "job1#SRV01#420#send");
    requests("ksp2_srv01", "temp/job1");
    requests("ksp2_srv02", "a#SRV02#7#send");
    requests("ksp2_srv02", "b#SRV02#7#install");
    // Finished files of the same numbers beside a waiting one, or alone.
    requests("ksp2_srv03", "old#SRV03#5#ready");
    requests("ksp2_srv03", "older#SRV03#5#failed");
    requests("ksp2_srv03", "job#SRV03#5#install");
    requests("ksp2_srv03", "done#SRV03#6#ready");
    requests("ksp2_srv03", "gone#SRV03#6#failed");
#ifndef _WIN32
    // Reachable only if "." or ".." were taken as a server's folder. (Windows
    // drops a name's trailing dots: no such folder can be made there.)
    requests("ksp2_..", "job#..#42#send");
    requests("ksp2_.", "job#.#42#send");
    // Found only if a server's wildcard reached the mask.
    requests("ksp2_srv0*", "job#SRV01#42#send");
    requests("ksp2_srv0?", "job#SRV01#42#send");
#endif
    requests("ksp2_srv01 -u x", "job#SRV01 -u x#42#send");
    // A search that finds nothing ends at once unless a test says otherwise.
    RunState::callbackWaitSeconds = 0;
    RunState::lockWaitSeconds = 0;
  }

  void TearDown() override {
    RunState::callbackWaitSeconds = defaultCallbackWaitSeconds;
    RunState::lockWaitSeconds = defaultLockWaitSeconds;
  }

  void requests(const std::string& topology, const std::string& name) {
    dir.write("kov/topology/" + topology + "/requests/" + name, "");
  }

  std::string requestsOf(const std::string& topology) const {
    // The topology's name as the program gets it, separators and all.
    return portable::join(portable::join(dir.file("kov/topology"), topology), "requests");
  }

  int find(std::vector<std::u16string> words, TRequestFileName& name, TRequestFileLock* lock = nullptr) {
    words.insert(words.begin(), u"zeb");
    StringArray arguments(static_cast<int>(words.size()));
    for (size_t i = 0; i < words.size(); ++i) arguments[static_cast<int>(i)] = String(words[i].c_str());
    Trace trace("::main");
    return findWaitingRequestFile(trace, arguments, name, lock);
  }

  std::vector<std::string> messages() const { return requestfiles::messages(traceFiles.log()); }

  TempDir dir;
  TraceFiles traceFiles;
};

struct SearchCase {
  std::u16string originator;
  std::u16string server;
  std::u16string sequence;
  const char* found;      // the file's name, or null
  const char* directory;  // the topology folder searched
  const char* failure;    // the identifier of the fatal message, or null
};

TEST_F(TerminationTest, FindsTheOneWaitingFile) {
  const SearchCase cases[] = {
      {u"$kesp2$", u"SRV01", u"42", "job1#SRV01#42#send", "ksp2_srv01", nullptr},
      // The mask is built from the number.
      {u"$kesp2$", u"SRV01", u"0042", "job1#SRV01#42#send", "ksp2_srv01", nullptr},
      // Only the folder is lower-cased; the mask keeps the server as given.
      // Windows compares names without letter case, as its file system does.
      {u"$kesp2$", u"srv01", u"42", portable::windows ? "job1#SRV01#42#send" : nullptr, "ksp2_srv01", "ZEB0007"},
      {u"$kesp2$", u"SRV01", u"43", nullptr, "ksp2_srv01", "ZEB0007"},
      {u"$kesp2$", u"SRV02", u"7", nullptr, "ksp2_srv02", "ZEB0008"},
      {u"$kesp2$", u"SRV03", u"42", nullptr, "ksp2_srv03", "ZEB0007"},
      {u"$kesp2$", u"..", u"42", nullptr, "ksp2_..", "ZEB0007"},
      {u"$kesp2$", u".", u"42", nullptr, "ksp2_.", "ZEB0007"},
      {u"$kesp2$", u"x/../../srv01", u"42", nullptr, "ksp2_x/../../srv01", "ZEB0007"},
      {u"$kesp2$", u"x\\y", u"42", nullptr, "ksp2_x\\y", "ZEB0007"},
      // Files that have finished are not waiting.
      {u"$kesp2$", u"SRV03", u"5", "job#SRV03#5#install", "ksp2_srv03", nullptr},
      {u"$kesp2$", u"SRV03", u"6", nullptr, "ksp2_srv03", "ZEB0007"},
      // A blank, a tab, a double quote or a control character: no server.
      {u"$kesp2$", u"SRV01 -u x", u"42", nullptr, "ksp2_srv01 -u x", "ZEB0007"},
      // Nor a wildcard, which would widen the mask to other servers' files.
      {u"$kesp2$", u"SRV0*", u"42", nullptr, "ksp2_srv0*", "ZEB0007"},
      {u"$kesp2$", u"SRV0?", u"42", nullptr, "ksp2_srv0?", "ZEB0007"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(String(c.server.c_str()).toMultiByte());
    TRequestFileName name(String(u"_"));
    const size_t logged = messages().size();

    const int result = find({c.server, c.originator, c.sequence, u"4", u"5", u"513", u"7"}, name);

    EXPECT_EQ(String(requestsOf(c.directory).c_str()), RunState::requestDirectory);
    std::vector<std::string> ids = requestfiles::messageIds(traceFiles.log());
    ids.erase(ids.begin(), ids.begin() + static_cast<long>(logged));
    if (c.found != nullptr) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(String(c.found), name.getFileName());
      EXPECT_EQ(std::vector<std::string>{"ZEB0019"}, ids);
    } else {
      EXPECT_EQ(-1, result);
      EXPECT_EQ((std::vector<std::string>{"ZEB0019", c.failure}), ids);
      EXPECT_EQ(String(u"_#none#0#parsing"), name.getFileName());
    }
  }
}

// Beside or instead of the waiting file: names that match the mask but are
// no waiting request file of the callback.
TEST_F(TerminationTest, PassesOverWhatIsNoWaitingFile) {
  const struct {
    std::vector<std::string> names;
    const char* found;  // or null: ZEB0007
    const char* passedOver;
  } cases[] = {
      {{"Kjob#SRV04#7#install#"}, nullptr, "Kjob#SRV04#7#install#"},
      {{"Kjob#SRV04#7##install"}, nullptr, "Kjob#SRV04#7##install"},
      {{"Kjob#SRV04#7#install", "Kjob#SRV04#7#install - Copy", "Kjob#SRV04#7#install.bak"},
       "Kjob#SRV04#7#install",
       "Kjob#SRV04#7#install - Copy"},
      {{"Kjob#SRV04#7#parsing"}, "Kjob#SRV04#7#parsing", nullptr},
      {{"Kjob#SRV04#7#install/"}, nullptr, "Kjob#SRV04#7#install"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    std::filesystem::remove_all(requestsOf("ksp2_srv04"));
    for (const std::string& n : c.names) {
      if (n.back() == '/') {
        std::filesystem::create_directories(portable::join(requestsOf("ksp2_srv04"), n));
      } else {
        requests("ksp2_srv04", n);
      }
    }
    TRequestFileName name(String(u"_"));

    const int result = find({u"SRV04", u"$kesp2$", u"7", u"4", u"5", u"513", u"7"}, name);

    if (c.found != nullptr) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(String(c.found), name.getFileName());
    } else {
      EXPECT_EQ(-1, result);
      EXPECT_EQ(std::string("ZEB0007"), messages().back().substr(0, 7));
    }
    if (c.passedOver != nullptr) {
      EXPECT_NE(std::string::npos, traceFiles.trace().find(std::string("[W] ::main()  '") + c.passedOver + "'"))
          << traceFiles.trace();
    }
  }
}

#ifndef _WIN32
// A link is never a candidate, dangling or not; neither keeps the search
// going past its deadline.
TEST_F(TerminationTest, PassesOverLinks) {
  RunState::callbackWaitSeconds = 1;
  const std::string folder = requestsOf("ksp2_srv04");
  std::filesystem::create_directories(folder);
  const std::string target = dir.write("elsewhere#SRV04#7#install", "");
  for (const std::string& to : {portable::join(folder, "missing"), target}) {
    SCOPED_TRACE(to);
    std::filesystem::remove(portable::join(folder, "L#SRV04#7#install"));
    std::filesystem::create_symlink(to, portable::join(folder, "L#SRV04#7#install"));
    TRequestFileLock lock;
    TRequestFileName name(String(u"_"));

    EXPECT_EQ(-1, find({u"SRV04", u"$kesp2$", u"7", u"4", u"5", u"513", u"7"}, name, &lock));

    EXPECT_EQ(std::string("ZEB0007"), messages().back().substr(0, 7));
    EXPECT_NE(std::string::npos, traceFiles.trace().find("'L#SRV04#7#install' is no regular file, passed over"));
  }
}
#endif

TEST_F(TerminationTest, ReportsTheCallAndTheSearchedFolder) {
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(-1, find({u"SRV01", u"$kesp2$", u"0043", u"4", u"5", u"513", u"7"}, name));

  const std::vector<std::string> expected = {
      "ZEB0019 [I] The program has been called as the agent termination procedure, request server "
      "is SRV01, originator is $kesp2$ and sequence number is 43",
      "ZEB0007 [F] Cannot find request file for termination procedure in directory '" + requestsOf("ksp2_srv01") +
          "'",
  };
  EXPECT_EQ(expected, messages());
}

// The agent called back before the submitting run renamed the file.
TEST_F(TerminationTest, LooksAgainForAFileThatAppearsLate) {
  RunState::callbackWaitSeconds = 20;
  std::thread submitter([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    requests("ksp2_srv01", "late#SRV01#77#install");
  });
  TRequestFileName name(String(u"_"));

  const int result = find({u"SRV01", u"$kesp2$", u"77", u"4", u"5", u"513", u"7"}, name);
  submitter.join();

  EXPECT_EQ(0, result);
  EXPECT_EQ(String(u"late#SRV01#77#install"), name.getFileName());
  EXPECT_NE(std::string::npos,
            traceFiles.trace().find("no waiting request file yet, looking again for up to 20 seconds"));
}

TEST_F(TerminationTest, LocksTheFileItFinds) {
  TRequestFileLock lock;
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(0, find({u"SRV01", u"$kesp2$", u"42", u"4", u"5", u"513", u"7"}, name, &lock));

  EXPECT_TRUE(lock.isHeld());
  const std::string path = portable::join(requestsOf("ksp2_srv01"), "job1#SRV01#42#send");
  const int other = platform::openLockHandle(path.c_str(), false, nullptr);
  EXPECT_EQ(platform::lockBusy, platform::lockExclusive(other));
  platform::closeLockHandle(other);
}

TEST_F(TerminationTest, GivesUpOnAFileAnotherRunHolds) {
  const std::string path = portable::join(requestsOf("ksp2_srv01"), "job1#SRV01#42#send");
  const int other = platform::openLockHandle(path.c_str(), false, nullptr);
  ASSERT_EQ(platform::lockTaken, platform::lockExclusive(other));
  TRequestFileLock lock;
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(-1, find({u"SRV01", u"$kesp2$", u"42", u"4", u"5", u"513", u"7"}, name, &lock));
  platform::closeLockHandle(other);

  EXPECT_FALSE(lock.isHeld());
  EXPECT_EQ("ZEB0036 [F] The request file is in use by another run", messages().back());
  EXPECT_NE(std::string::npos, traceFiles.trace().find("[F] ::main()  request file is locked by another run"));
}

TEST_F(TerminationTest, TracesTheCompletionCodeOnALineOfItsOwn) {
  const struct {
    std::u16string code;
    const char* line;
  } cases[] = {{u"513", "[I] ::main()  completion code: 513\r\n"},
               {u"0", "[I] ::main()  completion code: 0\r\n"},
               {u"-1", "[I] ::main()  completion code: -1\r\n"}};
  for (const auto& c : cases) {
    TRequestFileName name(String(u"_"));
    EXPECT_EQ(0, find({u"SRV01", u"$kesp2$", u"42", u"4", u"5", c.code, u"7"}, name));
    EXPECT_NE(traceFiles.trace().find(c.line), std::string::npos) << traceFiles.trace();
  }
}

TEST_F(TerminationTest, ReportsTooManyFiles) {
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(-1, find({u"SRV02", u"$kesp2$", u"7", u"4", u"5", u"513", u"7"}, name));

  EXPECT_EQ(
      "ZEB0008 [F] There are too many valid request files for termination procedure in "
      "directory '" +
          requestsOf("ksp2_srv02") + "'",
      messages().back());
}

// A folder that cannot be listed says why, and is not waited for: no file
// can appear in it that the run could see.
TEST_F(TerminationTest, ReportsAFolderThatCannotBeReadWithoutWaiting) {
  RunState::callbackWaitSeconds = 600;
  // A file in the folder's place: it is there, and cannot be listed.
  dir.write("kov/topology/ksp2_srv09/requests", "");
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(-1, find({u"SRV09", u"$kesp2$", u"42", u"4", u"5", u"513", u"7"}, name));

  const std::vector<std::string> log = messages();
  ASSERT_EQ(3u, log.size());
  const std::string prefix =
      "ZEB0051 [F] The request folder '" + requestsOf("ksp2_srv09") + "' could not be read: ";
  EXPECT_EQ(prefix, log[1].substr(0, prefix.size()));
  EXPECT_GT(log[1].size(), prefix.size()) << "the reason is missing";
  EXPECT_EQ("ZEB0007 [F] Cannot find request file for termination procedure in directory '" +
                requestsOf("ksp2_srv09") + "'",
            log[2]);
  EXPECT_EQ(std::string::npos, traceFiles.trace().find("looking again"));
}

TEST_F(TerminationTest, NeedsSevenArguments) {
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(-1, find({u"SRV01", u"$kesp2$", u"42", u"4", u"5", u"513"}, name));

  EXPECT_EQ(std::vector<std::string>{"ZEB0009 [F] There are not enough arguments on the command line"},
            messages());
  EXPECT_EQ(String(), RunState::requestDirectory);
}

TEST_F(TerminationTest, TakesMoreArgumentsThanSeven) {
  TRequestFileName name(String(u"_"));

  EXPECT_EQ(0, find({u"SRV01", u"$kesp2$", u"42", u"4", u"5", u"513", u"7", u"8", u"9"}, name));
  EXPECT_EQ(String(u"job1#SRV01#42#send"), name.getFileName());
}

TEST_F(TerminationTest, PublishesTheSequenceNumberAsTyped) {
  struct {
    std::u16string sequence;
    const char* numreq;  // null: not set
  } cases[] = {
      {u"0042", "0042"},
      {u"12345678", "12345678"},
      {u"123456789", nullptr},
  };
  for (const auto& c : cases) {
    portable::setEnv("NUMREQ", "before");
    TRequestFileName name(String(u"_"));
    find({u"SRV01", u"$kesp2$", c.sequence, u"4", u"5", u"513", u"7"}, name);
    const char* value = std::getenv("NUMREQ");
    if (c.numreq == nullptr) {
      EXPECT_EQ(nullptr, value);
    } else {
      ASSERT_NE(nullptr, value);
      EXPECT_STREQ(c.numreq, value);
    }
  }
  portable::unsetEnv("NUMREQ");
}

}  // namespace
