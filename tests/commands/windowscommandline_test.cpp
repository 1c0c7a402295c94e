// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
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

// A program name that a blank ended outside quotes may be the first piece of
// an unquoted path with a blank; one in quotes or alone on its line is whole.
TEST(WindowsCommandLineTest, ProgramNameEndedAtABlank) {
  const struct {
    const char* line;
    bool endedAtBlank;
  } cases[] = {
      {"C:\\Agent Tools\\tool.exe -x", true},
      {"C:\\tools\\prog a", true},
      {"C:\\tools\\prog\targ", true},
      {"  C:\\tools\\prog", false},
      {"C:\\tools\\prog   ", false},
      {"\"C:\\my dir\\rec prog\" 3", false},
      {"\"C:\\my dir\\rec prog\"", false},
      {"C:\\dir\\\"x y\" a", false},
      {"C:\\\"my dir\"\\prog a", true},
      {"\"un closed name", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowscommandline::programNameEndsAtBlank(c.line), c.endedAtBlank) << "line: " << c.line;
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

TEST(WindowsCommandLineTest, BatchFilesAreTheirNamesInAnyCase) {
  // Windows drops trailing dots and blanks before it looks at the extension.
  for (const char* name : {"C:\\kov\\tool.cmd", "tool.BAT", "x.Cmd", "setup.cmd.", "kesp.cmd ", "x.bat. .."})
    EXPECT_TRUE(windowscommandline::isBatchFile(name)) << name;
  for (const char* name : {"tool.exe", "tool.cmdx", "cmd", "C:\\a.bat\\tool.exe", ".ba", "tool.cmd.x", ". ", ""}) {
    EXPECT_FALSE(windowscommandline::isBatchFile(name)) << name;
  }
}

// What cmd.exe is given for a batch file: every character it would act on
// escaped, so that the batch file's %* is the argument text on the right.
TEST(WindowsCommandLineTest, BatchFileLineLeavesCmdNothingToActOn) {
  const struct {
    Args args;
    const char* escaped;   // after the batch file's quoted path
    const char* received;  // the batch file's %*, once cmd took the escapes off
  } cases[] = {
      {{}, "", ""},
      {{"plain", "C:\\dir\\"}, " plain C:\\dir\\", "plain C:\\dir\\"},
      {{"x&echo.INJECTED>f"}, " ^\"x^&echo.INJECTED^>f^\"", "\"x&echo.INJECTED>f\""},
      {{"%PATH%", "!PATH!"}, " ^\"%%cd:~,%PATH%%cd:~,%^\" ^\"^!PATH^!^\"", "\"%PATH%\" \"!PATH!\""},
      {{"a|b", "<^>", "(x)"}, " ^\"a^|b^\" ^\"^<^^^>^\" ^\"^(x^)^\"", "\"a|b\" \"<^>\" \"(x)\""},
      {{"say \"hi\"&x"}, " ^\"say ^\"^\"hi^\"^\"^&x^\"", "\"say \"\"hi\"\"&x\""},
      {{"a b\\", "", "c,d;e=f"}, " ^\"a b\\\\^\" ^\"^\" ^\"c,d;e=f^\"", "\"a b\\\\\" \"\" \"c,d;e=f\""},
  };
  for (const auto& c : cases) {
    std::string line, refusal;
    ASSERT_TRUE(windowscommandline::batchCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\kov\\my tool.cmd",
                                                     c.args, &line, &refusal));
    EXPECT_EQ(line, std::string("\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"C:\\kov\\my tool.cmd\"") +
                        c.escaped + "\"");
    // cmd takes a caret off and keeps the character after it, and expands
    // "%cd:~,%" to nothing.
    std::string unescaped;
    for (const char* p = c.escaped; *p != 0; ++p) {
      if (*p == '^') ++p;
      unescaped += *p;
      if (std::strncmp(p, "%%cd:~,%", 8) == 0) p += 7;
    }
    EXPECT_EQ(unescaped, c.args.empty() ? "" : std::string(" ") + c.received);
  }
}

TEST(WindowsCommandLineTest, BatchFileRefusesWhatCmdCannotCarry) {
  const struct {
    const char* script;
    Args args;
  } cases[] = {
      {"C:\\kov\\tool.cmd", {"ok", "two\nlines"}},
      {"C:\\kov\\tool.cmd", {"a\rb"}},
      {"C:\\kov\\tool.cmd", {std::string("a\0b", 3)}},
      {"C:\\%KOV%\\tool.cmd", {"ok"}},
      // Each "%" is written 8 characters long: 1024 of them pass cmd.exe's
      // 8191 characters.
      {"C:\\kov\\tool.cmd", {std::string(1024, '%')}},
  };
  for (const auto& c : cases) {
    std::string line = "unchanged", refusal;
    EXPECT_FALSE(windowscommandline::batchCommandLine("cmd.exe", c.script, c.args, &line, &refusal)) << c.script;
    EXPECT_EQ(line, "unchanged");
    EXPECT_FALSE(refusal.empty());
  }
}

// cmd.exe refuses a line past 8191 characters and runs nothing: such a line
// is refused before the start, and one at the limit is written.
TEST(WindowsCommandLineTest, BatchFileLineStaysWithinCmdsLimit) {
  const std::string head = "\"cmd.exe\" /d /v:off /s /c \"\"t.cmd\" ";
  for (size_t length : {windowscommandline::maximumCmdLine, windowscommandline::maximumCmdLine + 1}) {
    std::string line, refusal;
    const bool written = windowscommandline::batchCommandLine(
        "cmd.exe", "t.cmd", {std::string(length - head.size() - 1, 'a')}, &line, &refusal);
    EXPECT_EQ(written, length == windowscommandline::maximumCmdLine) << length;
    EXPECT_EQ(written ? line.size() : 0u, written ? length : 0u);
    EXPECT_EQ(refusal, written ? "" : "command line too long");
  }
}

}  // namespace
