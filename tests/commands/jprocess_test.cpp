// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "commands/jprocess.h"
#include "commands/jruntime.h"
#include "commands/testprograms.h"
#include "rado/joutputstream.h"

namespace {

// Reads a stream until read reports -1.
std::string readAll(InputStream* in) {
  // A read that returns 0 bytes appends nothing and the loop goes on; only a negative count ends
  // it.
  std::string text;
  uint8_t buffer[1000];
  for (;;) {
    int n = in->read(buffer, sizeof buffer);
    if (n < 0) break;
    text.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
  }
  return text;
}

Process* exec(const std::string& command) {
  // The cast picks the exec that takes its environment as a C string, here null, over the one
  // taking a StringArray.
  return Runtime::getRuntime()->exec(String(command.c_str()), static_cast<const char*>(nullptr));
}

TEST(RuntimeTest, CommandWithoutProgramStartsNothing) {
  // An empty command, one of blanks alone and one led by a blank each yield null instead of a
  // Process, as does a program that does not exist.
  for (const char* command : {"", "   ", " printargs"}) {
    EXPECT_EQ(exec(command), nullptr) << "'" << command << "'";
  }
  EXPECT_EQ(exec(testProgram("no-such-program")), nullptr);
}

// Runs of blanks separate arguments without making empty ones, and printargs ends each bracketed
// line with CR LF.
TEST(RuntimeTest, BlanksAroundTheProgramCollapse) {
  const struct {
    std::string command;
    std::string output;
  } cases[] = {
      {testProgram("printargs") + "   a  b  ", "[" + testProgram("printargs") + "]\r\n[a]\r\n[b]\r\n"},
      {testProgram("printargs"), "[" + testProgram("printargs") + "]\r\n"},
  };
  for (const auto& c : cases) {
    Process* process = exec(c.command);
    ASSERT_NE(process, nullptr);
    // The child's input is closed before its output is read.
    EXPECT_TRUE(process->getOutputStream()->close());
    EXPECT_EQ(readAll(process->getInputStream()), c.output);
    EXPECT_EQ(process->waitFor(), 0);
    delete process;
  }
}

// exitwith writes its text without a final line end and exits with 7. read keeps giving -1 after
// the end, and waitFor and exitValue both report 7 however often they are asked.
TEST(ProcessTest, InputStreamGivesTheWholeOutputThenTheEnd) {
  Process* process = exec(testProgram("exitwith") + " 7 line1\\r\\nline2");
  ASSERT_NE(process, nullptr);
  PipeInputStream* in = process->getInputStream();
  EXPECT_EQ(readAll(in), "line1\r\nline2");
  EXPECT_EQ(in->read(), -1);
  EXPECT_EQ(process->waitFor(), 7);
  EXPECT_EQ(process->exitValue(), 7);
  EXPECT_EQ(process->waitFor(), 7);
  delete process;
}

TEST(ProcessTest, WritesReachTheChildAndDestroyEndsIt) {
  Process* process = exec(testProgram("readstdin"));
  ASSERT_NE(process, nullptr);
  // While the child runs, exitValue gives -1 instead of waiting.
  EXPECT_EQ(process->exitValue(), -1);  // still running
  PipeOutputStream* out = process->getOutputStream();
  // Five bytes go through the array write and one through the single-byte write, so readstdin
  // counts 6.
  EXPECT_TRUE(out->write(reinterpret_cast<const uint8_t*>("abcde"), 5));
  EXPECT_TRUE(out->write('f'));
  EXPECT_TRUE(out->close());
  EXPECT_EQ(readAll(process->getInputStream()), "read 6\r\n");
  EXPECT_EQ(process->waitFor(), 0);
  delete process;

  process = exec(testProgram("readstdin"));
  ASSERT_NE(process, nullptr);
  // destroy ends a child that is blocked reading its input. waitFor then gives the code of an end
  // from outside.
  process->destroy();
#ifdef _WIN32
  EXPECT_LT(process->waitFor(), 0);  // ended with the system's code of a Ctrl-C end
#else
  EXPECT_EQ(process->waitFor(), -SIGTERM);  // asked first, and it obeyed
#endif
  // Its input has no reader any more: writing fails, and this program
  // goes on.
  EXPECT_FALSE(process->getOutputStream()->write('x'));
  delete process;
}

// In the array form, the first element names the program. showenv prints only its environment,
// which is the given array alone, so the other elements appear nowhere and an empty array gives no
// output.
TEST(ProcessTest, ArrayFormsJoinTheCommandAndBuildTheEnvironment) {
  StringArray command(3);
  command[0] = testProgramString("showenv");
  command[1] = "ignored";
  command[2] = "";
  StringArray environment(2);
  environment[0] = "ZEB_ONE=1";
  environment[1] = "ZEB_TWO=2 2";
  Process* process = Runtime::getRuntime()->exec(command, environment);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(readAll(process->getInputStream()), "[ZEB_ONE=1]\r\n[ZEB_TWO=2 2]\r\n");
  EXPECT_EQ(process->waitFor(), 0);
  delete process;

  StringArray empty(0);
  process = Runtime::getRuntime()->exec(command, empty);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(readAll(process->getInputStream()), "");
  delete process;
}

}  // namespace
