// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/platform_process.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

using platform::PipeHandle;
using platform::ProcessHandle;

std::string testProgram(const std::string& name) { return std::string(ZEB_BINARY_DIR) + "/testbin/" + name; }

struct Collected : platform::OutputReceiver {
  std::string bytes;
  void receive(const char* data, int count) override { bytes.append(data, static_cast<size_t>(count)); }
};

struct ChildRun {
  bool started = false;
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
  if (result.started) {
    Collected collected;
    platform::drainProcessOutput(process, outRead, errRead, collected);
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
  platform::terminateProcess(process);
  EXPECT_EQ(platform::collectProcess(process, true, &code), platform::processEnded);
#ifdef _WIN32
  EXPECT_EQ(code, 0);  // terminated with exit code 0
#else
  EXPECT_EQ(code, -SIGKILL);
#endif
  // Writing to a reader that has gone fails without ending this program.
  const platform::Result written = platform::writePipe(inWrite, "x", 1);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.text(), portable::reason(EPIPE, 232));  // Windows: the pipe is being closed
  platform::closePipe(inWrite);
  platform::closePipe(outRead);
}

}  // namespace
