// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_JPIPE_H
#define COMMANDS_JPIPE_H

#include <cstdint>

#include "commands/platform_process.h"
#include "rado/jinputstream.h"
#include "rado/joutputstream.h"

// One anonymous pipe. Each handle has one owner at a time: a handle taken
// away with release is no longer the pipe's; the pipe closes what it still
// holds when it is destroyed. -1 marks a handle that is closed or was never
// made (both are -1 when the pipe could not be made, and failure () says
// why).
class Pipe {
 public:
  Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe();

  platform::PipeHandle readHandle() const { return readEnd_; }
  platform::PipeHandle writeHandle() const { return writeEnd_; }
  platform::PipeHandle releaseRead();
  platform::PipeHandle releaseWrite();
  void closeRead();
  void closeWrite();
  // Why the pipe could not be made; success when it was.
  const platform::Result& failure() const { return failure_; }

 private:
  platform::PipeHandle readEnd_;
  platform::PipeHandle writeEnd_;
  platform::Result failure_;
};

// Reads this program's end of a pipe; owns the handle.
class PipeInputStream : public InputStream {
 public:
  explicit PipeInputStream(platform::PipeHandle handle);
  PipeInputStream(const PipeInputStream&) = delete;
  PipeInputStream& operator=(const PipeInputStream&) = delete;
  ~PipeInputStream() override;

  using InputStream::read;
  // One read: the bytes read, or -1 when it fails. The end of the pipe (every
  // writer gone) counts as a failure, as a broken pipe does elsewhere.
  int read(uint8_t* buffer, int len) override;
  // The next byte 0-255, or -1.
  int read() override;
  // Closes the handle; later reads fail.
  void close() override;

  platform::PipeHandle getHandle() const { return handle_; }

 private:
  platform::PipeHandle handle_;
};

// Writes to this program's end of a pipe; owns the handle.
class PipeOutputStream : public OutputStream {
 public:
  explicit PipeOutputStream(platform::PipeHandle handle);
  PipeOutputStream(const PipeOutputStream&) = delete;
  PipeOutputStream& operator=(const PipeOutputStream&) = delete;
  ~PipeOutputStream() override;

  using OutputStream::write;
  // Writes all bytes; a reader that has gone makes the write fail (EPIPE).
  platform::Result write(const uint8_t* buffer, int len) override;
  platform::Result write(int b) override;
  // Closes the handle: the reader sees the end of its input. Always
  // succeeds: a pipe keeps nothing that a close could lose.
  [[nodiscard]] platform::Result close() override;

  platform::PipeHandle getHandle() const { return handle_; }

 private:
  platform::PipeHandle handle_;
};

#endif
