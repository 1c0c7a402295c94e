// SPDX-License-Identifier: Apache-2.0
#include "fakeprocess.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "commands/platform_process.h"

namespace fakeprocess {

namespace {

std::vector<Answer> script;
size_t nextAnswer = 0;
int started = 0;
intptr_t lastHandle = 100;
std::map<intptr_t, Answer> running;

}  // namespace

void setAnswers(const std::vector<Answer>& answers) {
  script = answers;
  nextAnswer = 0;
  started = 0;
  running.clear();
}

int startCount() { return started; }

}  // namespace fakeprocess

namespace platform {

using fakeprocess::Answer;

// The fuzz targets run on Linux: its programs end their lines with LF.
const OutputLineEnd outputLineEnd = OutputLineEnd::lineFeed;

Result createPipe(PipeHandle* readEnd, PipeHandle* writeEnd) {
  *readEnd = ++fakeprocess::lastHandle;
  *writeEnd = ++fakeprocess::lastHandle;
  return Result();
}

int readPipe(PipeHandle, void*, int) { return 0; }

Result writePipe(PipeHandle, const void*, int) { return Result(); }

void closePipe(PipeHandle) {}

ProcessHandle startProcess(const std::vector<std::string>& args, const char*, PipeHandle, PipeHandle, PipeHandle,
                           programsearch::NameForm) {
  if (args.empty()) return noHandle;
  ++fakeprocess::started;
  Answer answer{0, std::string()};
  if (fakeprocess::nextAnswer < fakeprocess::script.size())
    answer = fakeprocess::script[fakeprocess::nextAnswer++];
  if (answer.exitCode == -1) return noHandle;
  ProcessHandle handle = ++fakeprocess::lastHandle;
  fakeprocess::running[handle] = answer;
  return handle;
}

// A scripted start that fails (exit code -1) reads as a missing program.
Result startFailure() { return Result::fromErrno(ENOENT); }

DrainEnd drainProcessOutput(ProcessHandle process, PipeHandle, PipeHandle, OutputReceiver& receiver, int) {
  auto found = fakeprocess::running.find(process);
  if (found == fakeprocess::running.end()) return DrainEnd::ended;
  // In pieces of varying size, as a pipe delivers them, so that a line end
  // may be split between two reads.
  const std::string& output = found->second.output;
  size_t piece = 1 + output.size() % 13;
  for (size_t at = 0; at < output.size(); at += piece) {
    receiver.receive(output.data() + at, static_cast<int>(std::min(piece, output.size() - at)));
  }
  return DrainEnd::ended;
}

ProcessState collectProcess(ProcessHandle process, bool, int* exitCode) {
  auto found = fakeprocess::running.find(process);
  if (found == fakeprocess::running.end()) return processUnknown;
  *exitCode = found->second.exitCode;
  fakeprocess::running.erase(found);
  return processEnded;
}

void endProcessTree(ProcessHandle, int) {}

void releaseProcess(ProcessHandle process) { fakeprocess::running.erase(process); }

}  // namespace platform
