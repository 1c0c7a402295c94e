// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tcmdline.h"
#include "support/printers.h"
#include "support/tracefiles.h"

namespace {

// Collects every argument by index from 0 to getArgCount()-1, so a whole split can be checked with
// one vector comparison.
std::vector<String> argumentsOf(const TCmdLine& line) {
  std::vector<String> args;
  for (int i = 0; i < line.getArgCount(); ++i) args.push_back(line.getArg(i));
  return args;
}

struct SplitCase {
  const char16_t* text;
  std::vector<String> expected;
};

// Blanks, tabs and control characters separate arguments; either quote kind groups text and is
// dropped, and an unmatched opening quote runs to the end of the text.
TEST(TCmdLineTest, SplitsIntoArguments) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"   \t  ", {}},
      {u"one", {u"one"}},
      {u"  a  b\tc \t d  ", {u"a", u"b", u"c", u"d"}},
      {u"cat \"C:\\my files\\x.txt\" now", {u"cat", u"C:\\my files\\x.txt", u"now"}},
      {u"a\"b c\"d", {u"ab cd"}},  // quoting inside an argument
      {u"\"\" x", {u"", u"x"}},    // empty quoted argument
      {u"x ''", {u"x", u""}},
      {u"'it\"s'", {u"its"}},                        // a double quote closes an apostrophe
      {u"'a\tb' c", {u"a\tb", u"c"}},                // a tab inside quotes belongs to it
      {u"\"open ended text", {u"open ended text"}},  // quoting runs to the end
      {u"a\r\nb", {u"a", u"b"}},                     // control characters separate
  };
  for (const SplitCase& c : cases) {
    TCmdLine line{String(c.text)};
    EXPECT_EQ(argumentsOf(line), c.expected) << "text: " << String(c.text).toMultiByte();
  }
}

TEST(TCmdLineTest, OutOfRangeArgumentsAreEmpty) {
  TCmdLine line(String(u"a b c"));
  // Index -1 lies below the range and 3 is one past the last of three arguments; both getters give
  // an empty String instead of failing.
  for (int index : {-1, 3, 5}) {
    EXPECT_EQ(line.getArg(index), String()) << index;
    EXPECT_EQ(line.getQuotedArg(index), String()) << index;
  }
}

TEST(TCmdLineTest, QuotedArgumentHasQuotesOnlyWhenItHoldsABlank) {
  TCmdLine line(String(u"plain \"with blank\" \"with\ttab\" \"\""));
  ASSERT_EQ(line.getArgCount(), 4);
  EXPECT_EQ(line.getQuotedArg(0), String(u"plain"));
  // Only the quoted form gains surrounding quotes; getArg still returns the bare text.
  EXPECT_EQ(line.getQuotedArg(1), String(u"\"with blank\""));
  EXPECT_EQ(line.getArg(1), String(u"with blank"));
  // A tab inside the argument brings no quotes, only a blank does.
  EXPECT_EQ(line.getQuotedArg(2), String(u"with\ttab"));
  // The empty argument comes back empty, not as a pair of quotes.
  EXPECT_EQ(line.getQuotedArg(3), String());
}

TEST(TCmdLineTest, TracesTheTextAndEachArgument) {
  // The line is built and destroyed inside the inner block, so its constructor has traced before
  // the trace is read.
  TraceFiles files;
  { TCmdLine line(String(u"  ls \"a b\"")); }
  std::string trace = files.trace();
  // The text is traced as given, leading blanks included, then each argument numbered from 0
  // without its quotes.
  EXPECT_NE(trace.find("[I] TCmdLine::TCmdLine()  String is '  ls \"a b\"'\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("TCmdLine::TCmdLine()  Arg #0 = 'ls'\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("TCmdLine::TCmdLine()  Arg #1 = 'a b'\r\n"), std::string::npos) << trace;
}

}  // namespace
