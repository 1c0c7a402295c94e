// SPDX-License-Identifier: Apache-2.0
#include "commands/jruntime.h"

#include <cerrno>
#include <cstdlib>

#include "commands/jprocess.h"

namespace {

// Puts one blank after each element and trims the end, so {"ls", "-l"} becomes "ls -l"; the String
// form then splits it again at the first blank.
String joinCommand(const StringArray& command) {
  String text;
  for (int i = 0; i < command.length(); ++i) {
    text.append(command[i]);
    text.append(u' ');
  }
  text.trim();
  return text;
}

}  // namespace

// A function-local static, made on the first call; every call returns the same instance.
Runtime* Runtime::getRuntime() {
  static Runtime runtime;
  return &runtime;
}

Runtime::~Runtime() = default;

void Runtime::exit(int status) { std::exit(status); }

Process* Runtime::exec(const StringArray& command, const StringArray& environment) {
  return exec(joinCommand(command), environment);
}

Process* Runtime::exec(const StringArray& command, const char* environmentBlock) {
  return exec(joinCommand(command), environmentBlock);
}

Process* Runtime::exec(const String& command, const StringArray& environment) {
  // The block is deleted as soon as exec returns, so its bytes are only good during that call.
  ByteArray* block = environment.toMultiByteBlock();
  Process* process = exec(command, reinterpret_cast<const char*>(block->bytes()));
  delete block;
  return process;
}

// "tool -a b" gives program "tool" and arguments "-a b"; a command without a blank is all program.
Process* Runtime::exec(const String& command, const char* environmentBlock) {
  // The program is the text before the first blank, the arguments the rest.
  String program(command);
  String arguments;
  int blank = program.indexOf(u' ');
  if (blank >= 0) {
    arguments = program.substring(blank + 1);
    program.removeFrom(blank);
  }
  program.trim();
  arguments.trim();
  // An empty or blank-only command fails with ENOENT, and no Process is made.
  if (program.length() == 0) {
    lastExecFailure_ = platform::Result::fromErrno(ENOENT);
    return nullptr;
  }
  return started(new Process(program, arguments, environmentBlock));
}

Process* Runtime::exec(const std::vector<std::string>& args, const char* environmentBlock) {
  // The vector form keeps the same ENOENT rule for no elements or an empty program name.
  if (args.empty() || args[0].empty()) {
    lastExecFailure_ = platform::Result::fromErrno(ENOENT);
    return nullptr;
  }
  return started(new Process(args, environmentBlock));
}

// Takes ownership: a Process that did not start is deleted after its startFailure is kept, so
// callers get either a started process or null.
Process* Runtime::started(Process* process) {
  if (!process->isStarted()) {
    lastExecFailure_ = process->startFailure();
    delete process;
    return nullptr;
  }
  return process;
}
