// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include "commands/platform_process.h"
#include "commands/windowscommandline.h"
#include "rado/platform_signal.h"
#include "support/portable.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"

namespace {

using platform::PipeHandle;
using platform::ProcessHandle;

std::string testProgram(const std::string& name) {
  return portable::program(std::string(ZEB_BINARY_DIR) + "/testbin/" + name);
}

struct Collected : platform::OutputReceiver {
  std::string bytes;
  void receive(const char* data, int count) override { bytes.append(data, static_cast<size_t>(count)); }
};

struct ChildRun {
  bool started = false;
  std::string failure;  // why it did not start
  std::string output;
  int exitCode = -1000;
};

// Starts the command line on three pipes, gives the child an input at end of
// file, reads its output until it has ended and collects it.
ChildRun run(const std::string& commandLine, const char* environmentBlock = nullptr) {
  PipeHandle inRead, inWrite, outRead, outWrite, errRead, errWrite;
  EXPECT_TRUE(platform::createPipe(&inRead, &inWrite));
  EXPECT_TRUE(platform::createPipe(&outRead, &outWrite));
  EXPECT_TRUE(platform::createPipe(&errRead, &errWrite));
  ProcessHandle process =
      platform::startProcess(commandLine.c_str(), environmentBlock, inRead, outWrite, errWrite);
  platform::closePipe(inRead);
  platform::closePipe(outWrite);
  platform::closePipe(errWrite);
  platform::closePipe(inWrite);
  ChildRun result;
  result.started = process != platform::noHandle;
  if (!result.started) result.failure = platform::startFailure().text();
  if (result.started) {
    Collected collected;
    EXPECT_EQ(platform::drainProcessOutput(process, outRead, errRead, collected, 0), platform::DrainEnd::ended);
    result.output = collected.bytes;
    EXPECT_EQ(platform::collectProcess(process, true, &result.exitCode), platform::processEnded);
  }
  platform::closePipe(outRead);
  platform::closePipe(errRead);
  return result;
}

std::string argsLines(const std::vector<std::string>& args) {
  std::string lines;
  for (const std::string& a : args) lines += "[" + a + "]\r\n";
  return lines;
}

struct SplitCase {
  const char* arguments;
  std::vector<std::string> expected;
};

TEST(PlatformProcessTest, CommandLineIsSplitByTheWindowsRunTimeRules) {
  const SplitCase cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"a\tb \t c", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\" x", {"", "x"}},
      {"a \"\"", {"a", ""}},
      {"\"open ended", {"open ended"}},
      {"'single quotes' stay", {"'single", "quotes'", "stay"}},
      {"a\\b c:\\dir\\", {"a\\b", "c:\\dir\\"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
#ifndef _WIN32
      // "" inside quotes: a quote, and quoting ends. On Windows the child's
      // own run time decides, and they differ (Wine's goes on quoting).
      {"a\"b\"\" c d", {"ab\"", "c", "d"}},
#endif
  };
  std::string program = testProgram("printargs");
  for (const SplitCase& c : cases) {
    ChildRun r = run(program + " " + c.arguments);
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(r.output, argsLines(expected)) << "arguments: " << c.arguments;
    EXPECT_EQ(r.exitCode, 0);
  }
}

TEST(PlatformProcessTest, QuotedProgramPathAndLongCommandLineArriveWhole) {
  std::string longArgument(4000, 'x');
  longArgument[1999] = 'M';
  ChildRun r = run("\"" + testProgram("printargs") + "\" " + longArgument + " end");
  EXPECT_EQ(r.output, argsLines({testProgram("printargs"), longArgument, "end"}));
}

TEST(PlatformProcessTest, ProgramWithoutSeparatorIsFoundThroughPath) {
  const char* saved = std::getenv("PATH");
  std::string previous = saved != nullptr ? saved : "";
  portable::setEnv("PATH", portable::nativePath(std::string(ZEB_BINARY_DIR) + "/testbin").c_str());
  ChildRun r = run("printargs one");
#ifdef _WIN32
  // The system's own search adds ".exe"; a name that has it is found too.
  ChildRun withSuffix = run("printargs.exe two");
#endif
  portable::setEnv("PATH", previous.c_str());
  EXPECT_EQ(r.output, argsLines({"printargs", "one"}));
#ifdef _WIN32
  EXPECT_EQ(withSuffix.output, argsLines({"printargs.exe", "two"}));
#endif
}

// The folder of this test program, where a bare name is looked for first.
std::string ownFolder() {
#ifdef _WIN32
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::string(path, length)).parent_path().string();
#else
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
#endif
}

void copyProgram(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

TEST(PlatformProcessTest, BareNameIsSearchedInOwnFolderThenPathNeverCurrentFolderFirst) {
  ScopedEnvironment environment;
  ScopedDirectory directory;
  TempDir dir;
  // A name of this run alone: the copy goes into the build's own folder.
  std::string probe = "zeb-search-probe-" + std::filesystem::path(dir.path()).filename().string();
  for (char& c : probe) {
    if (c == '.') c = '-';  // no extension: ".exe" is what Windows looks for
  }
  // In PATH: printargs under the probe's name; in this program's folder:
  // exitwith under the same name; in the current folder: exitwith as
  // printargs.
  copyProgram(testProgram("printargs"), portable::program(dir.file("path/" + probe)));
  const std::string inOwnFolder = portable::program(portable::join(ownFolder(), probe));
  copyProgram(testProgram("exitwith"), inOwnFolder);
  copyProgram(testProgram("exitwith"), portable::program(dir.file("current/printargs")));
  portable::setEnv("PATH", (dir.file("path") + (portable::windows ? ";" : ":") +
                            portable::nativePath(std::string(ZEB_BINARY_DIR) + "/testbin"))
                               .c_str());
  ASSERT_EQ(portable::changeDirectory(dir.file("current").c_str()), 0);

  ChildRun own = run(probe + " 7");
  std::filesystem::remove(inOwnFolder);
  ChildRun fromPath = run(probe + " 7");
  ChildRun notCurrent = run("printargs 7");

  EXPECT_EQ(own.exitCode, 7);
  EXPECT_EQ(own.output, "");
  EXPECT_EQ(fromPath.output, argsLines({probe, "7"}));
  EXPECT_EQ(notCurrent.output, argsLines({"printargs", "7"}));
  EXPECT_EQ(notCurrent.exitCode, 0);
}

// A tool setting is the start of a command line: a path with a blank is one
// program only in quotes.
TEST(PlatformProcessTest, FindsProgramAsTheStartFindsIt) {
  TempDir dir;
  const std::string tool = portable::program(dir.file("Agent Tools/recargs"));
  copyProgram(testProgram("record_args"), tool);
  EXPECT_TRUE(platform::findsProgram(("\"" + tool + "\"").c_str()));
  EXPECT_TRUE(platform::findsProgram(("\"" + tool + "\" -x").c_str()));
  EXPECT_FALSE(platform::findsProgram(tool.c_str()));
  EXPECT_FALSE(platform::findsProgram(""));
  EXPECT_FALSE(platform::findsProgram("zeb-no-such-program-anywhere"));
  EXPECT_TRUE(platform::findsProgram(portable::windows ? "cmd" : "sh"));
}

#ifdef _WIN32
// "C:\...\Agent Tools\recargs.exe hello" without quotes: the program is
// "C:\...\Agent", which is not there. "Agent.exe" beside it must not run.
TEST(PlatformProcessTest, UnquotedPathWithABlankNeverRunsAnotherProgram) {
  ScopedEnvironment environment;
  TempDir dir;
  copyProgram(testProgram("record_args"), dir.file("Agent.exe"));
  copyProgram(testProgram("record_args"), dir.file("Agent Tools/recargs.exe"));
  const std::string marks = dir.file("marks.txt");
  portable::setEnv("RECORD_ARGS_FILE", marks.c_str());

  ChildRun unquoted = run(dir.file("Agent Tools/recargs.exe") + " hello");
  EXPECT_FALSE(unquoted.started);
  EXPECT_FALSE(unquoted.failure.empty());
  EXPECT_FALSE(std::filesystem::exists(marks)) << TempDir::read(marks);

  ChildRun withoutSuffix = run(dir.file("Agent Tools/recargs") + " hello");
  EXPECT_FALSE(withoutSuffix.started) << "a path is taken as given";

  ChildRun quoted = run("\"" + dir.file("Agent Tools/recargs.exe") + "\" hello");
  EXPECT_TRUE(quoted.started);
  EXPECT_EQ(TempDir::read(marks), "hello\n");

  // A whole name without an extension is tried with ".exe", as the
  // system's start does; still never the planted one.
  ChildRun quotedWithoutSuffix = run("\"" + dir.file("Agent Tools/recargs") + "\" again");
  EXPECT_TRUE(quotedWithoutSuffix.started) << quotedWithoutSuffix.failure;
  ChildRun unquotedAlone = run(dir.file("Agent Tools/recargs"));
  EXPECT_FALSE(unquotedAlone.started) << "only the piece before the blank is unquoted";
  EXPECT_EQ(TempDir::read(marks), "hello\nagain\n");
}

// Wine's cmd.exe expands the text of a batch file's %1 and %* once more where
// the batch file uses them; Windows' does not.
bool underWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// A batch file gets its arguments through cmd.exe; nothing in them may act.
TEST(PlatformProcessTest, BatchFileGetsItsArgumentsAndRunsNothingOfThem) {
  ScopedEnvironment environment;
  TempDir dir;
  const std::string injected = dir.file("injected.txt");
  portable::setEnv("ZEB_PROBE", "EXPANDED");
  const std::vector<std::string> args = {"first",
                                         "x&echo.INJECTED>" + injected,
                                         "a|b",
                                         "%ZEB_PROBE%",
                                         "!ZEB_PROBE!",
                                         "^",
                                         "say \"hi\"",
                                         "\"",
                                         "C:\\dir\\",
                                         "C:\\my dir\\",
                                         "two  blanks",
                                         "(x)",
                                         "<in>",
                                         "c,d;e=f",
                                         ""};
  const std::string batch = testProgram("echoargs").substr(0, testProgram("echoargs").size() - 4) + ".cmd";
  std::string line = "\"" + batch + "\"";
  for (const std::string& a : args) line += " " + windowscommandline::quoteArgument(a);
  ChildRun r = run(line);
  ASSERT_TRUE(r.started) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(injected));
  std::vector<std::string> expected = args;
  if (underWine()) expected[3] = "EXPANDED";  // the batch file's own line expanded it
  // After printargs' own name, as the batch file's folder gives it.
  const size_t first = r.output.find("]\r\n");
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.substr(first + 3), argsLines(expected));
}

// What cmd makes of the line written for a batch file: echo stands in for
// the batch file, which Wine's cmd would expand again.
TEST(PlatformProcessTest, CmdLeavesTheArgumentsOfABatchFileAlone) {
  ScopedEnvironment environment;
  TempDir dir;
  portable::setEnv("ZEB_PROBE", "EXPANDED");
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  const std::string cmd = std::string(folder, length) + "\\cmd.exe";
  std::string line, refusal;
  ASSERT_TRUE(windowscommandline::batchCommandLine(
      cmd, "x.cmd", {"%ZEB_PROBE%", "%", "a|b", "x&echo.INJECTED>" + dir.file("injected.txt"), "!ZEB_PROBE!", "^"},
      &line, &refusal));
  const std::string script = "\"x.cmd\"";
  line.replace(line.find(script), script.size(), ">\"" + dir.file("echoed.txt") + "\" echo");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  ASSERT_TRUE(CreateProcessA(cmd.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(TempDir::read(dir.file("echoed.txt")), "\"%ZEB_PROBE%\" \"%\" \"a|b\" \"x&echo.INJECTED>" +
                                                       dir.file("injected.txt") + "\" \"!ZEB_PROBE!\" \"^\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("injected.txt")));
}

TEST(PlatformProcessTest, BatchFileArgumentWithALineBreakIsRefused) {
  TempDir dir;
  const std::string batch = dir.write("tool.cmd", "@echo started>\"" + dir.file("ran.txt") + "\"\r\n");
  ChildRun r = run("\"" + batch + "\" \"one\ntwo\"");
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.failure.find("line break"), std::string::npos) << r.failure;
  EXPECT_FALSE(std::filesystem::exists(dir.file("ran.txt")));
  EXPECT_TRUE(run("\"" + batch + "\" \"one two\"").started);
  EXPECT_TRUE(std::filesystem::exists(dir.file("ran.txt")));
}
#endif

TEST(PlatformProcessTest, ProgramThatCannotStartGivesNoProcess) {
  const std::string missing[] = {
      "",
      "   ",
      "zeb-no-such-program-anywhere",
      testProgram("no-such-program") + " a",
      std::string(ZEB_SOURCE_DIR) + "/tests/programs/printargs.cpp",  // not executable
      std::string(ZEB_BINARY_DIR) + "/testbin",                       // a directory
  };
  for (const std::string& line : missing) {
    EXPECT_FALSE(run(line).started) << line;
  }
}

// A file that is no program never reaches a shell; on the search through
// PATH one that may not be run is passed over for the next directory's.
TEST(PlatformProcessTest, NoShellAndNoStopAtAFileThatMayNotRun) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows: execute permission and the ':'-separated search path are POSIX's";
#else
  TempDir dir;
  std::string script = dir.write("script", "exit 0\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  EXPECT_FALSE(run(script).started);

  dir.write("first/printargs", "not a program\n");  // no execute permission
  const char* saved = std::getenv("PATH");
  std::string previous = saved != nullptr ? saved : "";
  setenv("PATH", (dir.file("missing") + ":" + dir.file("first") + ":" + ZEB_BINARY_DIR + "/testbin").c_str(), 1);
  ChildRun r = run("printargs two");
  setenv("PATH", previous.c_str(), 1);
  EXPECT_EQ(r.output, argsLines({"printargs", "two"}));
#endif
}

TEST(PlatformProcessTest, ExitCodesAndSignals) {
  const struct {
    const char* code;
    int expected;
#ifdef _WIN32
    // 259 is the system's "still active": such a code is not known. A
    // program's exit(-1) reads as on POSIX: 255, a failure code.
  } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"256", 256}, {"259", -1}, {"-1", 255}, {"-255", 1}};
#else
  } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"-9", -SIGKILL}, {"-15", -SIGTERM}};
#endif
  for (const auto& c : cases) {
    ChildRun r = run(testProgram("exitwith") + " " + c.code);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, c.expected) << c.code;
  }
}

TEST(PlatformProcessTest, LargeOutputOnBothStreamsDoesNotBlock) {
  const int size = 1024 * 1024;
  ChildRun r = run(testProgram("flood") + " " + std::to_string(size));
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.output.size(), static_cast<size_t>(size));
  EXPECT_EQ(r.output.substr(0, 64), std::string(62, 'a') + "\r\n");
  EXPECT_EQ(r.output.substr(64 * 27, 64), std::string(62, 'b') + "\r\n");
}

TEST(PlatformProcessTest, StandardInputIsAtEndOfFile) {
  ChildRun r = run(testProgram("readstdin"));
  EXPECT_EQ(r.output, "read 0\r\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST(PlatformProcessTest, ProcessLeftBehindDoesNotHoldTheRun) {
  ChildRun r = run(testProgram("leavebehind"));
  EXPECT_EQ(r.exitCode, 0);
  int background = 0;
  ASSERT_EQ(std::sscanf(r.output.c_str(), "background %d\r\ndone\r\n", &background), 1) << r.output;
  EXPECT_NE(r.output.find("done\r\n"), std::string::npos);
  ASSERT_GT(background, 0);
  portable::killProcess(background);
}

#ifdef _WIN32
TEST(PlatformProcessTest, ChildInheritsOnlyItsThreeHandles) {
  // A pipe of this program whose write end is inheritable on purpose: a child
  // that got it could write to it.
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  std::string value = std::to_string(reinterpret_cast<intptr_t>(writeEnd));
  ChildRun r = run(testProgram("writehandle") + " " + value + " leaked");
  CloseHandle(writeEnd);
  EXPECT_EQ(r.exitCode, 1);
  char buffer[16];
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(n, 0u);
  CloseHandle(readEnd);
}
#else
TEST(PlatformProcessTest, ChildSeesOnlyTheStandardHandles) {
  ChildRun r = run(testProgram("listfds"));
  EXPECT_EQ(r.output, "0\r\n1\r\n2\r\n");
}
#endif

TEST(PlatformProcessTest, EnvironmentBlockReplacesTheEnvironment) {
  static const char block[] = "ZEB_A=1\0ZEB_B=two words\0";
  ChildRun r = run(testProgram("showenv"), block);
  EXPECT_EQ(r.output, "[ZEB_A=1]\r\n[ZEB_B=two words]\r\n");

  portable::setEnv("ZEB_INHERITED", "yes");
  ChildRun inherited = run(testProgram("showenv"));
  portable::unsetEnv("ZEB_INHERITED");
  EXPECT_NE(inherited.output.find("[ZEB_INHERITED=yes]\r\n"), std::string::npos);
}

TEST(PlatformProcessTest, TerminatedProcessReportsItsSignal) {
  PipeHandle inRead, inWrite, outRead, outWrite;
  ASSERT_TRUE(platform::createPipe(&inRead, &inWrite));
  ASSERT_TRUE(platform::createPipe(&outRead, &outWrite));
  ProcessHandle process =
      platform::startProcess(testProgram("readstdin").c_str(), nullptr, inRead, outWrite, platform::noHandle);
  platform::closePipe(inRead);
  platform::closePipe(outWrite);
  ASSERT_NE(process, platform::noHandle);
  int code = 0;
  EXPECT_EQ(platform::collectProcess(process, false, &code), platform::processRunning);
  platform::endProcessTree(process, 5);
  EXPECT_EQ(platform::collectProcess(process, true, &code), platform::processEnded);
#ifdef _WIN32
  EXPECT_LT(code, 0);  // ended with the system's code of a Ctrl-C end
#else
  EXPECT_EQ(code, -SIGTERM);  // asked first
#endif
  // Writing to a reader that has gone fails without ending this program.
  const platform::Result written = platform::writePipe(inWrite, "x", 1);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.text(), portable::reason(EPIPE, 232));  // Windows: the pipe is being closed
  platform::closePipe(inWrite);
  platform::closePipe(outRead);
}

}  // namespace

namespace {

// A child that waits for its input, whose end never comes: the drain comes
// back at the limit or at a stop request, with the child still running.
struct Waiting {
  PipeHandle inRead = platform::noHandle, inWrite = platform::noHandle;
  PipeHandle outRead = platform::noHandle, outWrite = platform::noHandle;
  ProcessHandle process = platform::noHandle;

  Waiting() {
    EXPECT_TRUE(platform::createPipe(&inRead, &inWrite));
    EXPECT_TRUE(platform::createPipe(&outRead, &outWrite));
    process =
        platform::startProcess(testProgram("readstdin").c_str(), nullptr, inRead, outWrite, platform::noHandle);
    platform::closePipe(inRead);
    platform::closePipe(outWrite);
  }
  ~Waiting() {
    platform::closePipe(inWrite);
    platform::closePipe(outRead);
  }

  // Ends the child's tree and collects it: its exit code.
  int end() {
    platform::endProcessTree(process, 5);
    int code = 0;
    EXPECT_EQ(platform::collectProcess(process, true, &code), platform::processEnded);
    return code;
  }
};

}  // namespace

TEST(PlatformProcessTest, WaitEndsAtTheTimeLimitWithTheChildRunning) {
  Waiting child;
  ASSERT_NE(child.process, platform::noHandle);
  Collected collected;
  EXPECT_EQ(platform::drainProcessOutput(child.process, child.outRead, platform::noHandle, collected, 1),
            platform::DrainEnd::timedOut);
  int code = 0;
  EXPECT_EQ(platform::collectProcess(child.process, false, &code), platform::processRunning);
  EXPECT_LT(child.end(), 0) << "ended from outside, as by a signal";
}

TEST(PlatformProcessTest, WaitEndsAtAStopRequest) {
  platform::prepareRun();
  Waiting child;
  ASSERT_NE(child.process, platform::noHandle);
  platform::requestStop();
  Collected collected;
  const platform::DrainEnd end =
      platform::drainProcessOutput(child.process, child.outRead, platform::noHandle, collected, 0);
  const char* name = platform::stopRequest();
  platform::forgetStopRequest();
  EXPECT_EQ(end, platform::DrainEnd::stopped);
#ifdef _WIN32
  EXPECT_STREQ(name, "Ctrl-Break");
#else
  EXPECT_STREQ(name, "SIGTERM");
#endif
  EXPECT_LT(child.end(), 0);
}

#ifndef _WIN32
// The program and what it started form one tree, ended together; the
// grandchild here has no pipe of the run's and would otherwise live on.
TEST(PlatformProcessTest, EndingTheTreeReachesTheChildrenOfTheProgram) {
  TempDir dir;
  const std::string pidFile = dir.file("grandchild.pid");
  const std::string script =
      "/bin/sh -c \"sleep 600 </dev/null >/dev/null 2>&1 & echo $! > " + pidFile + "; exec cat\"";
  PipeHandle inRead, inWrite;
  ASSERT_TRUE(platform::createPipe(&inRead, &inWrite));
  ProcessHandle process =
      platform::startProcess(script.c_str(), nullptr, inRead, platform::noHandle, platform::noHandle);
  platform::closePipe(inRead);
  ASSERT_NE(process, platform::noHandle);
  for (int i = 0; i < 500 && TempDir::read(pidFile).empty(); ++i) ::usleep(10000);
  const std::string grandchild = TempDir::read(pidFile);
  ASSERT_FALSE(grandchild.empty());

  platform::endProcessTree(process, 5);
  int code = 0;
  EXPECT_EQ(platform::collectProcess(process, true, &code), platform::processEnded);
  platform::closePipe(inWrite);
  const pid_t pid = static_cast<pid_t>(std::stol(grandchild));
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    const std::string stat = TempDir::read("/proc/" + std::to_string(pid) + "/stat");
    gone = stat.empty() || stat.find(") Z") != std::string::npos;
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone) << "the program's child outlived the tree's end";
}

TEST(PlatformProcessTest, PrepareRunSetsWhatAParentHandsDown) {
  platform::prepareRun();
  struct sigaction action;
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0) << "no core dump may hold a password";
  // A child gets the defaults back: neither signal in its ignored set.
  const ChildRun child = run("/bin/sh -c \"grep SigIgn /proc/$$/status\"");
  const size_t at = child.output.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << child.output;
  const unsigned long long ignored = std::stoull(child.output.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}
#else
TEST(PlatformProcessTest, PrepareRunAsksForNoCrashDialogOrDump) {
  platform::prepareRun();
  EXPECT_NE(GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
}
#endif
