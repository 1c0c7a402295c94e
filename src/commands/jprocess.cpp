// SPDX-License-Identifier: Apache-2.0
#include "commands/jprocess.h"

#include <initializer_list>

#include "commands/windowscommandline.h"
#include "rado/joutputstream.h"

namespace {

// Passes what the child writes to an OutputStream.
class StreamReceiver : public platform::OutputReceiver {
 public:
  explicit StreamReceiver(OutputStream& out) : out_(out) {}
  void receive(const char* bytes, int count) override {
    // The runner's sinks keep output in memory and bound it themselves: a
    // sink that refuses bytes only drops them.
    (void)out_.write(reinterpret_cast<const uint8_t*>(bytes), count);
  }

 private:
  OutputStream& out_;
};

}  // namespace

namespace {

std::string joinedLine(const String& program, const String& arguments) {
  String commandLine(program);
  if (arguments.length() > 0) {
    commandLine.append(u' ');
    commandLine.append(arguments);
  }
  return commandLine.toMultiByte();
}

}  // namespace

Process::Process(const String& program, const String& arguments, const char* environmentBlock)
    : Process(windowscommandline::splitCommandLine(joinedLine(program, arguments)), environmentBlock,
              windowscommandline::programNameEndsAtBlank(joinedLine(program, arguments))
                  ? programsearch::nameEndedAtBlank
                  : programsearch::wholeName) {}

Process::Process(const std::vector<std::string>& args, const char* environmentBlock)
    : Process(args, environmentBlock, programsearch::wholeName) {}

Process::Process(const std::vector<std::string>& args, const char* environmentBlock, programsearch::NameForm form)
    : outputStream_(nullptr),
      inputStream_(nullptr),
      errorStream_(nullptr),
      handle_(platform::noHandle),
      ended_(false),
      exitCode_(-1) {
  // This program's ends go to the streams; the child's ends stay in the
  // pipes until the child has them.
  inputStream_ = new PipeInputStream(standardOutput_.releaseRead());
  errorStream_ = new PipeInputStream(standardError_.releaseRead());
  outputStream_ = new PipeOutputStream(standardInput_.releaseWrite());

  // Without its pipes the child would start without its standard handles
  // (the null device): the first pipe that could not be made says why
  // nothing starts (too many open files).
  for (const Pipe* pipe : {&standardInput_, &standardOutput_, &standardError_}) {
    if (pipe->failure().ok()) continue;
    startFailure_ = pipe->failure();
    break;
  }
  if (startFailure_.ok()) {
    handle_ = platform::startProcess(args, environmentBlock, standardInput_.readHandle(),
                                     standardOutput_.writeHandle(), standardError_.writeHandle(), form);
    if (handle_ == platform::noHandle) startFailure_ = platform::startFailure();
  }
  // The child holds its own copies now. Keeping ours would keep the output
  // pipes from ever reaching their end.
  standardInput_.closeRead();
  standardOutput_.closeWrite();
  standardError_.closeWrite();
}

Process::~Process() {
  delete outputStream_;
  delete inputStream_;
  delete errorStream_;
  if (handle_ != platform::noHandle && !ended_) platform::releaseProcess(handle_);
}

void Process::destroy(int graceSeconds) {
  if (handle_ != platform::noHandle && !ended_) platform::endProcessTree(handle_, graceSeconds);
}

int Process::exitValue() {
  if (!ended_ && handle_ != platform::noHandle) {
    int code = -1;
    if (platform::collectProcess(handle_, false, &code) == platform::processEnded) {
      ended_ = true;
      exitCode_ = code;
    }
  }
  return ended_ ? exitCode_ : -1;
}

int Process::waitFor() {
  if (handle_ == platform::noHandle) return -1;
  if (!ended_) {
    int code = -1;
    if (platform::collectProcess(handle_, true, &code) != platform::processEnded) return -1;
    ended_ = true;
    exitCode_ = code;
  }
  return exitValue();
}

PipeOutputStream* Process::getOutputStream() { return outputStream_; }

PipeInputStream* Process::getInputStream() {
  standardOutput_.closeWrite();
  return inputStream_;
}

PipeInputStream* Process::getErrorStream() {
  standardError_.closeWrite();
  return errorStream_;
}

platform::DrainEnd Process::drainOutput(OutputStream& output, int limitSeconds) {
  StreamReceiver receiver(output);
  return platform::drainProcessOutput(handle_, inputStream_->getHandle(), errorStream_->getHandle(), receiver,
                                      limitSeconds);
}
