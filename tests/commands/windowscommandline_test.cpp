// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/windowscommandline.h"

namespace {

using windowscommandline::joinCommandLine;
using windowscommandline::quoteArgument;
using windowscommandline::splitCommandLine;
typedef std::vector<std::string> Args;

struct SplitCase {
  const char* line;
  Args expected;
};

TEST(WindowsCommandLineTest, SplitsByTheRunTimeRules) {
  const SplitCase cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb ", {"prog", "a", "b"}},
      {"p \"a b c\" d e", {"p", "a b c", "d", "e"}},
      {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\"", "c", "d"}},  // "" inside quotes: a quote, and quoting ends
      {"p \"\" x", {"p", "", "x"}},
      {"p \"open ended", {"p", "open ended"}},
      {"p a\\", {"p", "a\\"}},
      {"p a\\\\\"", {"p", "a\\"}},
      {"p a\nb", {"p", "a\nb"}},  // only blanks and tabs separate
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitCommandLine(c.line), c.expected) << "line: " << c.line;
  }
}

TEST(WindowsCommandLineTest, ProgramNameKeepsItsBackslashes) {
  const SplitCase cases[] = {
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"C:\\dir\\\"x y\" a", {"C:\\dir\\x y", "a"}},  // a backslash escapes no quote here
      {"\"C:\\dir\\\" \"a\"", {"C:\\dir\\", "a"}},
      {"\"\" a", {"", "a"}},
      {"\"un closed name", {"un closed name"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitCommandLine(c.line), c.expected) << "line: " << c.line;
  }
}

TEST(WindowsCommandLineTest, QuotesOnlyWhatNeedsIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"C:\\dir\\", "C:\\dir\\"},  // no quotes: backslashes stay as they are
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteArgument(c.first), c.second) << "argument: " << c.first;
  }
}

TEST(WindowsCommandLineTest, JoinedLinesSplitBack) {
  const Args vectors[] = {
      {},
      {""},
      {"prog"},
      {"C:\\Program Files\\x.exe", "C:\\my dir\\", "", "a\\\\\"b\"", "\t", "\\"},
      {" lead", "\"\"", "\"", "a\"\"b", "x\\"},
  };
  for (const Args& args : vectors) {
    std::string line = "unchanged";
    ASSERT_TRUE(joinCommandLine(args, &line));
    EXPECT_EQ(splitCommandLine(line), args) << "line: " << line;
  }
}

TEST(WindowsCommandLineTest, RefusesWhatNoLineCanCarry) {
  const Args vectors[] = {
      {"pro\"g", "a"},                   // the program name has no escape for a quote
      {"prog", std::string("a\0b", 3)},  // the line would end at the NUL
  };
  for (const Args& args : vectors) {
    std::string line = "unchanged";
    EXPECT_FALSE(joinCommandLine(args, &line));
    EXPECT_EQ(line, "unchanged");
  }
}

}  // namespace
