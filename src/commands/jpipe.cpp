// SPDX-License-Identifier: Apache-2.0
#include "commands/jpipe.h"

// Members initialise in declaration order, so both handles are noHandle before createPipe runs: a
// failed pipe leaves them marked unmade and failure_ says why.
Pipe::Pipe()
    : readEnd_(platform::noHandle),
      writeEnd_(platform::noHandle),
      failure_(platform::createPipe(&readEnd_, &writeEnd_)) {}

Pipe::~Pipe() {
  closeRead();
  closeWrite();
}

// Hands the handle to the caller and marks it noHandle, so neither a later close nor the
// destructor closes a handle the pipe no longer owns.
platform::PipeHandle Pipe::releaseRead() {
  platform::PipeHandle h = readEnd_;
  readEnd_ = platform::noHandle;
  return h;
}

platform::PipeHandle Pipe::releaseWrite() {
  platform::PipeHandle h = writeEnd_;
  writeEnd_ = platform::noHandle;
  return h;
}

void Pipe::closeRead() { platform::closePipe(releaseRead()); }

void Pipe::closeWrite() { platform::closePipe(releaseWrite()); }

PipeInputStream::PipeInputStream(platform::PipeHandle handle) : handle_(handle) {}

PipeInputStream::~PipeInputStream() { close(); }

int PipeInputStream::read(uint8_t* buffer, int len) {
  if (len < 1) return 0;
  int n = platform::readPipe(handle_, buffer, len);
  // A read of 0 bytes (every writer gone) and a failed read both become -1.
  return n > 0 ? n : -1;
}

int PipeInputStream::read() {
  uint8_t b;
  // The byte widens from uint8_t, so 0xFF gives 255 and cannot be mistaken for -1.
  return read(&b, 1) == 1 ? b : -1;
}

void PipeInputStream::close() {
  platform::closePipe(handle_);
  handle_ = platform::noHandle;
}

PipeOutputStream::PipeOutputStream(platform::PipeHandle handle) : handle_(handle) {}

PipeOutputStream::~PipeOutputStream() { (void)close(); }

platform::Result PipeOutputStream::write(const uint8_t* buffer, int len) {
  // A length of zero or less writes nothing and reports success.
  if (len <= 0) return platform::Result();
  return platform::writePipe(handle_, buffer, len);
}

platform::Result PipeOutputStream::write(int b) {
  uint8_t byte = static_cast<uint8_t>(b);
  return write(&byte, 1);
}

platform::Result PipeOutputStream::close() {
  platform::closePipe(handle_);
  handle_ = platform::noHandle;
  return platform::Result();
}
