// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "commands/csynchprocess.h"
#include "commands/testprograms.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace {

// Wraps a std::string as the String that the runner's constructors and comparisons take.
String text(const std::string& s) { return String(s.c_str()); }

// Copies the runner's output into a vector, so EXPECT_EQ compares whole line lists and prints them
// on a mismatch.
std::vector<String> linesOf(const CSynchProcess& runner) {
  std::vector<String> lines;
  const StringArray& output = runner.getOutput();
  for (int i = 0; i < output.length(); ++i) lines.push_back(output[i]);
  return lines;
}

// The backslash escapes reach exitwith as text, and it writes the decoded bytes. Empty lines stay,
// a last line without a line end is kept, and trailing blanks and tabs are trimmed while leading
// ones are not. A rest of only blanks gives no line.
TEST(CSynchProcessTest, OutputLines) {
  const struct {
    const char* written;  // as exitwith decodes it
    std::vector<String> lines;
  } cases[] = {
      {"one\\r\\ntwo\\r\\n", {u"one", u"two"}},
      {"one\\r\\n\\r\\nthree\\r\\n", {u"one", u"", u"three"}},    // empty line kept
      {"one\\r\\nlast", {u"one", u"last"}},                       // unterminated last line
      {"one\\r\\n  \\t", {u"one"}},                               // nothing left of the rest
      {"  lead  \\t \\r\\ntrail \\r\\n", {u"  lead", u"trail"}},  // only the end is trimmed
      {"", {}},
  };
  for (const auto& c : cases) {
    // Exit code 0 comes first, then the text in double quotes so that it arrives as one argument.
    CSynchProcess runner(testProgramString("exitwith"), text("0 \"" + std::string(c.written) + "\""));
    EXPECT_EQ(runner.execApp(), 0);
    EXPECT_EQ(linesOf(runner), c.lines) << c.written;
  }
}

// A line ends at the system's own line end: LF on Linux, where a CR before
// it goes with the line's end; CR LF only on Windows, as the agents' tools
// there write their answers. A tool that writes LF lines, one that writes
// CR LF and one that mixes them.
TEST(CSynchProcessTest, LinesEndAtTheSystemsLineEnd) {
  // Each text has one expectation per system. Traced on Linux, "a\nb\r\n\nc" splits at every LF
  // into a, b with its CR dropped, an empty line and c. On Windows only the CR LF splits it,
  // giving "a\nb" and "\nc".
  const struct {
    const char* written;  // as exitwith decodes it
    std::vector<String> onLinux;
    std::vector<String> onWindows;
  } cases[] = {
      {"a\\nb\\nc\\n", {u"a", u"b", u"c"}, {u"a\nb\nc"}},
      {"a\\r\\nb\\r\\nc\\r\\n", {u"a", u"b", u"c"}, {u"a", u"b", u"c"}},
      {"a\\nb\\r\\n\\nc", {u"a", u"b", u"", u"c"}, {u"a\nb", u"\nc"}},
      {"Server: ZSRV01\\nSequence number: 42",
       {u"Server: ZSRV01", u"Sequence number: 42"},
       {u"Server: ZSRV01\nSequence number: 42"}},
      // A CR alone ends no line on either system.
      {"x\\ry\\r\\r\\n", {u"x\ry"}, {u"x\ry"}},
      {"x\\ry\\r", {u"x\ry"}, {u"x\ry"}},
  };
  for (const auto& c : cases) {
    CSynchProcess runner(testProgramString("exitwith"), text("0 \"" + std::string(c.written) + "\""));
    EXPECT_EQ(runner.execApp(), 0);
    // portable::windows picks which of the two expectations applies on the system running the
    // test.
    EXPECT_EQ(linesOf(runner), portable::windows ? c.onWindows : c.onLinux) << c.written;
  }
}

// A non-zero exit code is returned as it is, and the lines written before the exit are still kept.
TEST(CSynchProcessTest, ExitCodeWithItsOutput) {
  CSynchProcess runner(testProgramString("exitwith"), String(u"3 \"partial\\r\\nresult\\r\\n\""));
  EXPECT_EQ(runner.execApp(), 3);
  EXPECT_EQ(linesOf(runner), (std::vector<String>{u"partial", u"result"}));
}

TEST(CSynchProcessTest, ProgramEndedBySignalGivesNoLines) {
  SKIP_ON_WINDOWS("no signals end a program");
#ifndef _WIN32
  // A negative code makes exitwith end by that signal. execApp reports it as the negated signal
  // number and keeps none of the text already written.
  CSynchProcess runner(testProgramString("exitwith"), String(u"-15 \"text\\r\\n\""));
  EXPECT_EQ(runner.execApp(), -SIGTERM);
  EXPECT_TRUE(linesOf(runner).empty());
#endif
}

// A program that is not there makes execApp return -1 with no lines, and the result message is
// logged all the same.
TEST(CSynchProcessTest, ProgramThatCannotStart) {
  TraceFiles files;
  CSynchProcess runner(testProgramString("no-such-program"), String(u"a b"));
  EXPECT_EQ(runner.execApp(), -1);
  EXPECT_TRUE(linesOf(runner).empty());
  EXPECT_NE(files.log().find("ZEB0035 [I] Result of external program execution is -1\r\n"), std::string::npos);

  // A program name of blanks alone, with no arguments, also gives -1.
  CSynchProcess empty(String(u"  "), String(u""));
  EXPECT_EQ(empty.execApp(), -1);
}

#ifndef _WIN32
// With one descriptor left no pipe can be made (it takes two): the
// message names that cause, not what a start without pipes would say.
TEST(CSynchProcessTest, PipeThatCannotBeMadeGivesTheReason) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' run time needs descriptors of its own to report anything";
#endif
  TraceFiles files;
  // The soft descriptor limit is lowered here and restored before the checks. This keeps the dup
  // loop below short and gives later tests their full limit back.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  // dup of descriptor 0 is repeated until it fails, which leaves no free descriptor below the
  // lowered limit.
  for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) held.push_back(fd);
  ASSERT_FALSE(held.empty());
  ::close(held.back());  // the trace and the log open one at a time
  // Dropping the freed descriptor from held keeps the loop at the end from closing it a second
  // time.
  held.pop_back();

  // Creating a pipe takes two descriptors and only one is free, so execApp must return -1 and log
  // the EMFILE text.
  CSynchProcess runner(testProgramString("printargs"), String(u"a"));
  const int result = runner.execApp();

  // Descriptors and limit go back before the checks, so a failing EXPECT can still write its
  // report.
  for (int fd : held) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(result, -1);
  // The reason in the message is the system's text for EMFILE, not a generic start failure.
  EXPECT_NE(files.log().find("ZEB0039 [E] The external program '" + testProgram("printargs") +
                             "' could not be started: " + std::strerror(EMFILE) + "\r\n"),
            std::string::npos)
      << files.log();
}
#endif

// The program path has blanks around it and the arguments are blanks alone. Both are trimmed, so
// printargs prints only its own path in brackets.
TEST(CSynchProcessTest, RunsWithoutArgumentsAndRecordsTheRun) {
  TraceFiles files;
  std::string p = testProgram("printargs");
  CSynchProcess runner(text("  " + p + " "), String(u"   "));
  EXPECT_EQ(runner.execApp(), 0);
  EXPECT_EQ(linesOf(runner), (std::vector<String>{text("[" + p + "]")}));

  std::string trace = files.trace();
  EXPECT_NE(trace.find("[I] CSynchProcess::execApp()  executing program '" + p + "'\r\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("[I] CSynchProcess::execApp()  result of program execution is 0\r\n"), std::string::npos);
  EXPECT_NE(trace.find("[I] CSynchProcess::execApp()  == RETURN: 0\r\n"), std::string::npos);
  std::string log = files.log();
  // Each log message carries its number and level before the text, here ZEB0034 [I].
  EXPECT_NE(log.find(" ZEB0034 [I] Executing external program '" + p + "'\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" ZEB0035 [I] Result of external program execution is 0\r\n"), std::string::npos);
}

// printargs prints each argument it receives in brackets, one per line: the program, lscm, -u,
// admin, -p and the quoted password as one argument, six lines in all.
TEST(CSynchProcessTest, PasswordIsMaskedInTraceAndLogButReachesTheProgram) {
  TraceFiles files;
  CSynchProcess runner(testProgramString("printargs"), String(u"lscm -u admin -p \"secret words\""));
  EXPECT_EQ(runner.execApp(), 0);
  std::vector<String> lines = linesOf(runner);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], String(u"[-p]"));
  EXPECT_EQ(lines[5], String(u"[secret words]"));

  // The eight asterisks are followed straight by the closing quote of the message, so everything
  // after -p is replaced. Neither word of the password may appear anywhere in trace or log.
  std::string shown = testProgram("printargs") + " lscm -u admin -p ********'";
  std::string trace = files.trace();
  std::string log = files.log();
  EXPECT_NE(trace.find("executing program '" + shown), std::string::npos) << trace;
  EXPECT_NE(log.find("ZEB0034 [I] Executing external program '" + shown), std::string::npos) << log;
  for (const std::string& text : {trace, log}) {
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("words"), std::string::npos);
  }
}

// A 4000-character argument ending in Z checks that the end of a long command line is not cut. The
// -p is masked only in what is shown, so the program still gets last after it.
TEST(CSynchProcessTest, LongCommandLineArrivesWhole) {
  std::string argument(4000, 'y');
  argument[3999] = 'Z';
  CSynchProcess runner(testProgramString("printargs"), text(argument + " -p last"));
  EXPECT_EQ(runner.execApp(), 0);
  std::vector<String> lines = linesOf(runner);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], text("[" + argument + "]"));
  EXPECT_EQ(lines[3], String(u"[last]"));
}

// flood writes lines of 62 letters plus CR LF, 64 bytes each, so 512 KiB gives 8192 kept lines.
// The letter runs from a to z in turn, so the last line's letter is 'a' + 8191 % 26, that is 'b'.
TEST(CSynchProcessTest, MegabyteOnBothStreams) {
  const int size = 512 * 1024;
  CSynchProcess runner(testProgramString("flood"), String(std::to_string(size).c_str()));
  EXPECT_EQ(runner.execApp(), 0);
  std::vector<String> lines = linesOf(runner);
  ASSERT_EQ(lines.size(), static_cast<size_t>(size / 64));
  EXPECT_EQ(lines[0], String(std::string(62, 'a').c_str()));
  EXPECT_EQ(lines.back(), String(std::string(62, static_cast<char>('a' + (size / 64 - 1) % 26)).c_str()));
}

// What a program prints beyond what any caller reads is read and dropped:
// the first 10000 lines are kept, within 2 MiB of text, and once one line
// is dropped every later one goes too.
TEST(CSynchProcessTest, KeepsTheFirstLinesAndCountsTheRest) {
  // big is 3 MiB, used as a repeat count for a one-character text. That first line is therefore
  // longer than the 2 MiB of text that is kept.
  const std::string big = std::to_string(3 * 1024 * 1024);
  const std::string warning = "[W] CSynchProcess::execApp()  ";
  // From the cases, repeat writes its text the given number of times and then the optional third
  // argument once. In the tail case that makes 10005 lines plus the tail, 10006, of which 10000
  // are kept and 6 reported dropped. A null last skips the check of the final line.
  const struct {
    std::string arguments;  // of repeat
    size_t kept;
    const char* last;     // the last line kept
    const char* dropped;  // the warning's text, null: no warning
  } cases[] = {
      {"10000 \\r\\n", 10000, "", nullptr},
      {"10005 x\\r\\n", 10000, "x", "dropped 5 output line(s) after the first 10000"},
      // An unterminated tail counts as a line, as it would be kept as one.
      {"10005 x\\r\\n tail", 10000, "x", "dropped 6 output line(s) after the first 10000"},
      {"10005 x\\r\\n \\t", 10000, "x", "dropped 5 output line(s) after the first 10000"},
      {"1 first\\r\\n " + std::string("y"), 2, "y", nullptr},
      // Three megabytes without a line end: too long to keep, and so is the rest.
      {big + " . x\\r\\nnext\\r\\n", 0, nullptr, "dropped 2 output line(s) after the first 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TraceFiles files;
    CSynchProcess runner(testProgramString("repeat"), text(c.arguments));
    EXPECT_EQ(runner.execApp(), 0);
    const StringArray& output = runner.getOutput();
    EXPECT_EQ(static_cast<size_t>(output.length()), c.kept);
    if (c.last != nullptr) {
      EXPECT_EQ(output[output.length() - 1], String(c.last));
    }
    std::string trace = files.trace();
    if (c.dropped == nullptr) {
      // With nothing dropped, no warning of any kind may appear in the trace.
      EXPECT_EQ(trace.find("[W]"), std::string::npos) << trace.substr(0, 2000);
    } else {
      // The warning names how many lines were dropped and how many were kept before them.
      EXPECT_NE(trace.find(warning + c.dropped + "\r\n"), std::string::npos) << trace.substr(0, 2000);
    }
  }
}

TEST(CSynchProcessTest, LongLinesWithinTwoMegabytesAreKept) {
  // Output without a line end is one line: 1.5 MB of it is still kept whole.
  CSynchProcess runner(testProgramString("repeat"), String(u"150000 abcdefghi."));
  EXPECT_EQ(runner.execApp(), 0);
  // 150000 repetitions of the ten characters of abcdefghi. make 1500000 characters without a line
  // end. That is below the 2 MiB limit, so they come back as a single line.
  ASSERT_EQ(runner.getOutput().length(), 1);
  EXPECT_EQ(runner.getOutput()[0].length(), 1500000);
}

TEST(CSynchProcessTest, OutputNotKeptIsStillReadToItsEnd) {
  TraceFiles files;
  CSynchProcess runner(testProgramString("repeat"), String(u"20000 line\\r\\n"));
  // With output not kept, 20000 lines are still read but none are stored. No dropped-lines warning
  // is written, though the count is over 10000.
  runner.setOutputKept(false);
  EXPECT_EQ(runner.execApp(), 0);
  EXPECT_EQ(runner.getOutput().length(), 0);
  EXPECT_EQ(files.trace().find("dropped"), std::string::npos);
}

// readstdin reads its input, which the run hands it at end of file, and reports 0 bytes.
TEST(CSynchProcessTest, ProgramReadingItsInputEnds) {
  CSynchProcess runner(testProgramString("readstdin"), String());
  EXPECT_EQ(runner.execApp(), 0);
  EXPECT_EQ(linesOf(runner), (std::vector<String>{u"read 0"}));
}

// leavebehind starts a background process and reports its id on the first line. The run still ends
// once the program itself has ended, and the background process is killed at the end so that it
// does not outlive the test.
TEST(CSynchProcessTest, BackgroundProcessHoldingTheOutputDoesNotHoldTheRun) {
  CSynchProcess runner(testProgramString("leavebehind"), String());
  EXPECT_EQ(runner.execApp(), 0);
  std::vector<String> lines = linesOf(runner);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], String(u"done"));
  int background = 0;
  ASSERT_EQ(std::sscanf(lines[0].toMultiByte(), "background %d", &background), 1);
  ASSERT_GT(background, 0);
  portable::killProcess(background);
}

}  // namespace

namespace {

// A call built the way the agents build theirs: its elements and the line
// the trace and the message log show (password hidden).
struct CallCase {
  // Description of the case, printed when it fails.
  const char* what;
  // Builds a fresh ArgumentVector each time it is called, through chained add calls.
  std::function<ArgumentVector()> build;
  std::vector<std::string> elements;
  // The line expected from shownLine, with the password masked.
  const char* shown;
};

// Joins the program, one blank and the shown arguments, then passes the line through
// shownCommandLine, which masks the password. The password case's ls -p "two words" thus comes out
// as kesp ls -p ********.
String shownLine(const ArgumentVector& call) {
  String line(call.program());
  return CSynchProcess::shownCommandLine(line.append(u" ").append(call.shownArguments()));
}

// The program loses blanks around it and any surrounding double quotes, but is shown unquoted.
// Added values are quoted where they hold blanks or quotes or are empty; inner quotes are escaped
// and a final backslash is doubled before the closing quote.
TEST(ArgumentVectorTest, ElementsAndTheLineShownForThem) {
  const CallCase cases[] = {
      {"a tool path with a blank is the program, unquoted",
       [] { return ArgumentVector(String(u" /opt/Agent Tools/kesp ")).add(String(u"svr")); },
       {"/opt/Agent Tools/kesp", "svr"},
       "/opt/Agent Tools/kesp svr"},
      {"a tool path written in double quotes loses them",
       [] { return ArgumentVector(String(u"\"C:\\Agent Tools\\kesp.exe\"")).add(String(u"svr")); },
       {"C:\\Agent Tools\\kesp.exe", "svr"},
       "C:\\Agent Tools\\kesp.exe svr"},
      {"a value with blanks, quotes and backslashes is one element",
       [] { return ArgumentVector(String(u"kesp")).add(String(u"-u")).add(String(u"ad \"min\" C:\\x\\")); },
       {"kesp", "-u", "ad \"min\" C:\\x\\"},
       "kesp -u \"ad \\\"min\\\" C:\\x\\\\\""},
      {"an empty value is an element",
       [] { return ArgumentVector(String(u"kesp")).add(String()).add(String(u"x")); },
       {"kesp", "", "x"},
       "kesp \"\" x"},
      {"a password of two words is one element, hidden with what follows \" -p \"",
       [] {
         return ArgumentVector(String(u"kesp")).add(String(u"ls")).add(String(u"-p")).add(String(u"two words"));
       },
       {"kesp", "ls", "-p", "two words"},
       "kesp ls -p ********"},
      {"only the password's word is hidden: a remote command after it stays",
       [] {
         return ArgumentVector(String(u"rexec"))
             .add(String(u"-l"))
             .add(String(u"u"))
             .add(String(u"-p"))
             .add(String(u"se cr\"et"))
             .add(String(u"kesp"))
             .add(String(u"ls"));
       },
       {"rexec", "-l", "u", "-p", "se cr\"et", "kesp", "ls"},
       "rexec -l u -p ******** kesp ls"},
      {"a \" -p \" inside a user's name hides the rest: its quotes are out of step",
       [] {
         // The mask starts at the first " -p " of the shown line, here inside the quoted user
         // name. The asterisks follow the name's first letter, and the name's quote is never
         // closed.
         return ArgumentVector(String(u"kesp"))
             .add(String(u"-u"))
             .add(String(u"a -p b"))
             .add(String(u"-p"))
             .add(String(u"pw"));
       },
       {"kesp", "-u", "a -p b", "-p", "pw"},
       "kesp -u \"a -p ********"},
      {"written text gives what the split makes of it",
       [] { return ArgumentVector(String(u"kesp")).addWritten(String(u"\"a b\" c")); },
       {"kesp", "a b", "c"},
       "kesp \"a b\" c"},
      {"written text with inner quotes: they close the outer ones",
       [] { return ArgumentVector(String(u"kesp")).add(String(u"-a")).addWritten(String(u"\"\"x y\" z\"")); },
       {"kesp", "-a", "x", "y z"},
       "kesp -a \"\"x y\" z\""},
      {"empty written text is no element, shown as a blank",
       [] { return ArgumentVector(String(u"kesp")).add(String(u"ls")).addWritten(String()).add(String(u"-w")); },
       {"kesp", "ls", "-w"},
       "kesp ls  -w"},
      {"a program named as an argument: one element, quotes dropped",
       [] {
         // addProgram keeps each path as one element without its quotes, and the shown line puts
         // each in double quotes.
         return ArgumentVector(String(u"rexec"))
             .addProgram(String(u"C:\\Agent Tools\\proxy.exe"))
             .addProgram(String(u"\"C:\\x y\\p.exe\""));
       },
       {"rexec", "C:\\Agent Tools\\proxy.exe", "C:\\x y\\p.exe"},
       "rexec \"C:\\Agent Tools\\proxy.exe\" \"C:\\x y\\p.exe\""},
  };
  for (const CallCase& c : cases) {
    // build runs once per case, so no case sees another's elements.
    ArgumentVector call = c.build();
    EXPECT_EQ(call.elements(), c.elements) << c.what;
    EXPECT_EQ(shownLine(call), String(c.shown)) << c.what;
  }
}

// A program in a folder whose name has a blank, named without quotes or
// with them, receives every element whole; the trace shows the line.
TEST(CSynchProcessTest, ArgumentVectorReachesAProgramInAFolderWithABlank) {
  // printargs is copied into a folder whose name has a blank, then named both without and with
  // quotes.
  TempDir dir;
  std::filesystem::create_directories(dir.file("Agent Tools"));
  const std::string original = testProgram("printargs");
  const std::string program = dir.file("Agent Tools/" + std::filesystem::path(original).filename().string());
  std::filesystem::copy_file(original, program);
  const std::vector<std::string> values = {"two words", "say \"hi\"", "C:\\dir\\", "", "-p", "pass word"};
  for (const std::string& setting : {program, "\"" + program + "\""}) {
    TraceFiles files;
    ArgumentVector call(text(setting));
    for (const std::string& value : values) call.add(text(value));
    CSynchProcess runner(call);
    EXPECT_EQ(runner.execApp(), 0) << setting;
    // printargs gives its own path first, without the quotes of the setting.
    std::vector<String> expected = {text("[" + program + "]")};
    for (const std::string& value : values) expected.push_back(text("[" + value + "]"));
    EXPECT_EQ(linesOf(runner), expected) << setting;
    EXPECT_NE(files.trace().find("executing program '" + setting +
                                 " \"two words\" \"say \\\"hi\\\"\" C:\\dir\\ \"\" -p ********'"),
              std::string::npos)
        << files.trace();
    // The log may not hold the password.
    EXPECT_EQ(files.log().find("pass"), std::string::npos);
  }
}

}  // namespace
