// SPDX-License-Identifier: Apache-2.0
#include "commands/jprocess.h"

#include "rado/joutputstream.h"

namespace {

// Passes what the child writes to an OutputStream.
class StreamReceiver : public platform::OutputReceiver {
 public:
  explicit StreamReceiver(OutputStream& out) : out(out) {}
  void receive(const char* bytes, int count) override {
    // The runner's sinks keep output in memory and bound it themselves: a
    // sink that refuses bytes only drops them.
    (void)out.write(reinterpret_cast<const uint8_t*>(bytes), count);
  }

 private:
  OutputStream& out;
};

}  // namespace

Process::Process(const String& program, const String& arguments, const char* environmentBlock)
    : outputStream(nullptr),
      inputStream(nullptr),
      errorStream(nullptr),
      handle(platform::noHandle),
      ended(false),
      exitCode(-1) {
  // This program's ends go to the streams; the child's ends stay in the
  // pipes until the child has them.
  inputStream = new PipeInputStream(standardOutput.releaseRead());
  errorStream = new PipeInputStream(standardError.releaseRead());
  outputStream = new PipeOutputStream(standardInput.releaseWrite());

  String commandLine(program);
  if (arguments.length() > 0) {
    commandLine.append(u' ');
    commandLine.append(arguments);
  }
  handle = platform::startProcess(commandLine.toMultiByte(), environmentBlock, standardInput.readHandle(),
                                  standardOutput.writeHandle(), standardError.writeHandle());
  if (handle == platform::noHandle) startFailure_ = platform::startFailure();
  // The child holds its own copies now. Keeping ours would keep the output
  // pipes from ever reaching their end.
  standardInput.closeRead();
  standardOutput.closeWrite();
  standardError.closeWrite();
}

Process::~Process() {
  delete outputStream;
  delete inputStream;
  delete errorStream;
  if (handle != platform::noHandle && !ended) platform::releaseProcess(handle);
}

void Process::destroy() {
  if (handle != platform::noHandle && !ended) platform::terminateProcess(handle);
}

int Process::exitValue() {
  if (!ended && handle != platform::noHandle) {
    int code = -1;
    if (platform::collectProcess(handle, false, &code) == platform::processEnded) {
      ended = true;
      exitCode = code;
    }
  }
  return ended ? exitCode : -1;
}

int Process::waitFor() {
  if (handle == platform::noHandle) return -1;
  if (!ended) {
    int code = -1;
    if (platform::collectProcess(handle, true, &code) != platform::processEnded) return -1;
    ended = true;
    exitCode = code;
  }
  return exitValue();
}

PipeOutputStream* Process::getOutputStream() { return outputStream; }

PipeInputStream* Process::getInputStream() {
  standardOutput.closeWrite();
  return inputStream;
}

PipeInputStream* Process::getErrorStream() {
  standardError.closeWrite();
  return errorStream;
}

void Process::drainOutput(OutputStream& output) {
  StreamReceiver receiver(output);
  platform::drainProcessOutput(handle, inputStream->getHandle(), errorStream->getHandle(), receiver);
}
