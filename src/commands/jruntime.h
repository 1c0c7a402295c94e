// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_JRUNTIME_H
#define COMMANDS_JRUNTIME_H

#include <string>
#include <vector>

#include "rado/jarray.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

class Process;

// The entry point for starting programs; one instance per process.
class Runtime {
 public:
  // The instance, made on first use and destroyed at program exit.
  static Runtime* getRuntime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  virtual ~Runtime();

  // Ends the program with status.
  virtual void exit(int status);
  // Each form starts a command, "program arguments", and returns the new
  // process (the caller owns it), or null when no program could be started.
  // A command given as an array is its elements joined by blanks; an
  // environment given as an array is its "NAME=value" elements; a null
  // environment block means this program's environment.
  virtual Process* exec(const StringArray& command, const StringArray& environment);
  virtual Process* exec(const StringArray& command, const char* environmentBlock);
  virtual Process* exec(const String& command, const StringArray& environment);
  virtual Process* exec(const String& command, const char* environmentBlock);
  // Starts args[0] with the other elements as its arguments, each whole,
  // never joined into one line and split again (but on Windows, which hands
  // a child one command line). A null environment block as above.
  virtual Process* exec(const std::vector<std::string>& args, const char* environmentBlock);
  // Why the last exec that returned null could not start its program.
  const platform::Result& lastExecFailure() const { return lastExecFailure_; }

 private:
  Runtime() = default;
  // The process when it started; null, with the reason kept, when not.
  Process* started(Process* process);
  platform::Result lastExecFailure_;
};

#endif
