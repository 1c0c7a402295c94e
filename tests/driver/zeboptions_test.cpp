// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "agents/varnu/tagentvarnu.h"
#include "driver/zeboptions.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/trace.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"

namespace {

// Builds a command line shaped like argv, with the program name "zeb" at index 0 and the words
// after it; for example, {"/U", "a"} gives three entries.
StringArray argumentsOf(std::initializer_list<const char*> words) {
  StringArray a(static_cast<int>(words.size()) + 1);
  a[0] = "zeb";
  int i = 1;
  for (const char* w : words) a[i++] = w;
  return a;
}

class OptionsTest : public ::testing::Test {
 protected:
  // The submission flag, request file, environment and varnu credentials are reset here so that
  // each parse starts with none of them set.
  void SetUp() override {
    Trace::setLogPath(String(dir_.file("zeblog.txt").c_str()));
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
    // request_ is the path of a readable request file for the /REQUEST cases.
    request_ = dir_.write("job1", "x\r\n");
    RunState::guiSubmission = 0;
    RunState::submittedRequestFile = "";
    portable::unsetEnv("WYVUSER");
    portable::unsetEnv("WYVPASS");
    TAgentVarnu::setUser(String(""));
    TAgentVarnu::setPassword(String(""));
  }
  void TearDown() override {
    Trace::setLogPath(String(""));
    Trace::setTracePath(String(""));
    portable::unsetEnv("WYVUSER");
    portable::unsetEnv("WYVPASS");
  }
  std::string log() const { return TempDir::read(dir_.file("zeblog.txt")); }
  std::string trace() const { return TempDir::read(dir_.file("trace.txt")); }

  TempDir dir_;
  std::string request_;
};

TEST_F(OptionsTest, AcceptsAllOptionsInAnyOrder) {
  // The options come in mixed order, the password holds a blank, and a stray trailing "x" must
  // still leave the parse succeeding.
  StringArray args = argumentsOf({"/SYNCH", "/U", "alice", "/REQUEST", request_.c_str(), "/P", "two words", "x"});
  EXPECT_EQ(parseCommandLine(args), 0);
  EXPECT_EQ(RunState::guiSubmission, 1);
  EXPECT_EQ(RunState::submittedRequestFile, String(request_.c_str()));
  EXPECT_STREQ(getenv("WYVUSER"), "alice");
  EXPECT_STREQ(getenv("WYVPASS"), "two words");
  EXPECT_EQ(TAgentVarnu::getUser(), String("alice"));
  EXPECT_EQ(TAgentVarnu::getPassword(), String("two words"));
  // The password must never reach the trace file.
  EXPECT_EQ(trace().find("two words"), std::string::npos);
  EXPECT_NE(trace().find("synchronous mode enabled (by /SYNCH option)"), std::string::npos);
}

TEST_F(OptionsTest, ProgramAloneIsAccepted) {
  EXPECT_EQ(parseCommandLine(argumentsOf({})), 0);
  // With no arguments at all, the parse succeeds and leaves guiSubmission at 0.
  EXPECT_EQ(RunState::guiSubmission, 0);
}

TEST_F(OptionsTest, OptionWordsAreExactAndCaseSensitive) {
  // Lowercase option words and the unknown /X are ignored rather than refused, so the parse
  // returns 0 and no submission is recorded.
  EXPECT_EQ(parseCommandLine(argumentsOf({"/request", request_.c_str(), "/u", "/X"})), 0);
  EXPECT_EQ(RunState::guiSubmission, 0);
}

TEST_F(OptionsTest, ValueIsTheVeryNextArgument) {
  // The word after /U is taken as the user name even when it looks like an option, so "/P" becomes
  // the user and no password is set.
  EXPECT_EQ(parseCommandLine(argumentsOf({"/U", "/P"})), 0);
  EXPECT_STREQ(getenv("WYVUSER"), "/P");
  EXPECT_EQ(getenv("WYVPASS"), nullptr);
}

// traceLine is the text expected after the "[F] ::parseCommandLine()  " prefix in the trace.
struct Failure {
  std::initializer_list<const char*> words;
  const char* traceLine;
  const char* message;  // null: no message of its own
};

TEST_F(OptionsTest, Failures) {
  std::string missing = dir_.file("missing");
  const Failure cases[] = {
      {{"/U"}, "missing user name", nullptr},
      {{"/U", "a", "/P"}, "missing user password", nullptr},
      {{"/REQUEST"},
       "missing request file name",
       "ZEB0002 [F] The /REQUEST option on the command line is not followed by the name of the request file"},
      {{"/REQUEST", missing.c_str()}, "request file seems not readable", nullptr},
      // The data file would not give these back with their blanks.
      {{"/P", " pw"}, "the user password given begins or ends with a blank (3 characters)", nullptr},
      {{"/U", "al "}, "the user name given begins or ends with a blank (3 characters)", nullptr},
  };
  for (const Failure& c : cases) {
    // The log's length before each case lets the check look only at the text that this case added.
    std::string before = log();
    EXPECT_EQ(parseCommandLine(argumentsOf(c.words)), -1) << c.traceLine;
    EXPECT_NE(trace().find(std::string("[F] ::parseCommandLine()  ") + c.traceLine), std::string::npos)
        << c.traceLine;
    std::string added = log().substr(before.size());
    if (c.message != nullptr) {
      EXPECT_NE(added.find(c.message), std::string::npos) << added;
    }
  }
  // The ZEB0001 message names the missing path, so it is checked once against the whole log after
  // the loop.
  std::string expected = "ZEB0001 [F] The request file specified by the /REQUEST option on the command line ('" +
                         missing + "') is not readable";
  EXPECT_NE(log().find(expected), std::string::npos);
}

// A directory passes the readability check for /REQUEST, so the parse still returns 0.
TEST_F(OptionsTest, DirectoryPassesTheReadTest) {
  EXPECT_EQ(parseCommandLine(argumentsOf({"/REQUEST", dir_.path().c_str()})), 0);
}

}  // namespace
