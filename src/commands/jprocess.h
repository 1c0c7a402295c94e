// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_JPROCESS_H
#define COMMANDS_JPROCESS_H

#include <string>
#include <vector>

#include "commands/jpipe.h"
#include "commands/platform_process.h"
#include "rado/jstring.h"

class OutputStream;

// A started child process whose standard input, output and error are pipes
// held by this program. Made by Runtime::exec.
class Process {
 public:
  // Starts program with arguments (empty: none; split as platform_process.h
  // splits a command line), in the current directory,
  // with this program's environment or, when environmentBlock is not null,
  // that block's entries. Check isStarted () afterwards.
  Process(const String& program, const String& arguments, const char* environmentBlock);
  // Starts args[0] with the other elements as its arguments, each whole.
  Process(const std::vector<std::string>& args, const char* environmentBlock);
  // The same, args[0] whole or ended by a blank of a command line.
  Process(const std::vector<std::string>& args, const char* environmentBlock, programsearch::NameForm form);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Closes the streams and the handles. A child that has not been waited for
  // keeps running.
  virtual ~Process();

  // Ends the child and everything it started (platform::endProcessTree):
  // asked first, killed after graceSeconds.
  virtual void destroy(int graceSeconds = 0);
  // The exit code once the child has ended: its exit status 0-255, or -N
  // when signal N ended it. -1 while it runs or when the code cannot be had.
  virtual int exitValue();
  // Waits without a time limit for the child to end; its exitValue (). -1 at
  // once when the process was not started.
  virtual int waitFor();
  // Writes to the child's standard input.
  virtual PipeOutputStream* getOutputStream();
  // Reads the child's standard output; the end comes once the child (and
  // whatever it left behind holding the pipe) has ended.
  virtual PipeInputStream* getInputStream();
  // Reads the child's standard error.
  virtual PipeInputStream* getErrorStream();

  // Copies what the child writes on its standard output to output, and
  // reads and throws away what it writes on its standard error, so that
  // neither can block it. Returns once the child has ended and what it wrote
  // has been read, even when a process it left behind still holds the pipes;
  // or once limitSeconds (0: none) have passed, or a stop request arrived,
  // with the child still running.
  [[nodiscard]] platform::DrainEnd drainOutput(OutputStream& output, int limitSeconds = 0);

  bool isStarted() const { return handle_ != platform::noHandle; }
  // Whether the child's end was collected (its exitValue is its own).
  bool hasEnded() const { return ended_; }
  // Why the program could not be started; success once it was.
  const platform::Result& startFailure() const { return startFailure_; }

 private:
  PipeOutputStream* outputStream_;
  PipeInputStream* inputStream_;
  PipeInputStream* errorStream_;
  platform::ProcessHandle handle_;
  Pipe standardInput_;
  Pipe standardOutput_;
  Pipe standardError_;
  bool ended_;
  int exitCode_;
  platform::Result startFailure_;
};

#endif
