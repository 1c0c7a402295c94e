// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_PLATFORM_PROCESS_H
#define COMMANDS_PLATFORM_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "commands/programsearch.h"
#include "commands/windowscommandline.h"

#include "rado/platform_error.h"

// Process service: anonymous pipes and child processes, behind Runtime,
// Process and the pipe streams. No shell is ever involved in starting a
// program.
namespace platform {

// Operating-system handles, held in an integer wide enough for any platform's
// kind; -1 marks a handle that is closed or was never made.
typedef intptr_t PipeHandle;
typedef intptr_t ProcessHandle;
const intptr_t noHandle = -1;

// Makes an anonymous pipe. Neither end reaches a child unless it is handed to
// startProcess as one of the child's standard handles. When the pipe cannot be
// made, both ends are -1 and the result says why.
Result createPipe(PipeHandle* readEnd, PipeHandle* writeEnd);

// One read: the number of bytes read, 0 once every writer has closed the
// pipe, -1 on error.
[[nodiscard]] int readPipe(PipeHandle handle, void* buffer, int count);

// Writes all bytes. A reader that has gone is a failure here (EPIPE), never a
// signal that ends the program.
Result writePipe(PipeHandle handle, const void* buffer, int count);

void closePipe(PipeHandle handle);

// Starts a program with its arguments: args[0] is the program, the rest its
// arguments, each handed over whole. The program is found as programsearch.h
// says: a name with a path separator as given (on Windows with ".exe" tried
// first when it has no extension and form says it is whole), a bare one in
// this program's folder, then through PATH. On POSIX the child receives args as
// they are; nothing joins them. On Windows the child gets them on one command
// line written from them (windowscommandline::joinCommandLine), and a batch
// file (".bat", ".cmd") is run by the system folder's cmd.exe with every
// argument made inert for cmd, or not at all when an argument cannot be (a
// line break).
//
// The child's standard input, output and error are the given pipe ends (-1:
// the null device) and no other handle of this program reaches it. It leads
// a process tree of its own (POSIX: a new process group; Windows: a job
// object), which endProcessTree ends, and gets the system's default signal
// actions and error mode back. It runs in
// the current directory, with this program's environment or, when
// environmentBlock is not null, with the block's "NAME=value" entries (each
// ends with a 0 byte; one more 0 byte ends the block).
//
// Returns the process, or -1 when it cannot be started; startFailure () then
// says why (the program is missing, may not be run, is no program, an
// argument a batch file cannot be given, ...).
[[nodiscard]] ProcessHandle startProcess(const std::vector<std::string>& args, const char* environmentBlock,
                                         PipeHandle standardInput, PipeHandle standardOutput,
                                         PipeHandle standardError, programsearch::NameForm form);

// Starts a command line that a user wrote: the program, a blank, the
// arguments. The line is split into arguments as the Windows C run time
// splits it (blanks and tabs separate; a double quote toggles quoting;
// backslashes are literal except in front of a double quote, where 2n give n
// and 2n+1 give n and a literal quote; two double quotes inside quotes give
// one and end the quoted part; the program name keeps every backslash):
// windowscommandline.h. The split is then started as above, so that a line
// means the same to a child on either system; a program name that a blank
// ended, outside quotes, is no whole name (programNameEndsAtBlank). A null
// line starts nothing.
[[nodiscard]] inline ProcessHandle startProcess(const char* commandLine, const char* environmentBlock,
                                                PipeHandle standardInput, PipeHandle standardOutput,
                                                PipeHandle standardError) {
  if (commandLine == nullptr) {
    return startProcess(std::vector<std::string>(), environmentBlock, standardInput, standardOutput, standardError,
                        programsearch::wholeName);
  }
  return startProcess(windowscommandline::splitCommandLine(commandLine), environmentBlock, standardInput,
                      standardOutput, standardError,
                      windowscommandline::programNameEndsAtBlank(commandLine) ? programsearch::nameEndedAtBlank
                                                                              : programsearch::wholeName);
}

// Why the last startProcess that failed could not start its program.
Result startFailure();

// Where a line of a child's standard output ends: at the line end of this
// system's own programs, as the path separator is its own. POSIX: at LF (a CR
// before it goes with the line's other trailing control characters). Windows:
// at CR LF only, as the agents' tools there end their answers; a LF alone stays
// inside the line.
enum class OutputLineEnd {
  lineFeed,
  carriageReturnLineFeed,
};
extern const OutputLineEnd outputLineEnd;

// Receives what a child writes on its standard output.
class OutputReceiver {
 public:
  virtual void receive(const char* bytes, int count) = 0;

 protected:
  ~OutputReceiver() = default;
};

// How drainProcessOutput came back.
enum class DrainEnd {
  ended,     // the process ended, or every writer closed both pipes
  timedOut,  // the time limit passed first; the process still runs
  stopped,   // a stop request arrived first (platform::stopRequest); it still runs
};

// Hands what arrives on output to receiver, and reads and throws away what
// arrives on errors, so that no amount of output on either stream can block
// the child. Returns once the process has ended and what was in the pipes at
// that moment has been read, even when a process that the child left behind
// still holds them open; or earlier, once every writer has closed both pipes;
// or when limitSeconds (0: none) have passed, or a stop request arrived,
// before either. Either pipe may be -1. The process is not collected.
[[nodiscard]] DrainEnd drainProcessOutput(ProcessHandle process, PipeHandle output, PipeHandle errors,
                                          OutputReceiver& receiver, int limitSeconds);

enum ProcessState {
  processRunning,  // not ended yet (only when not waiting)
  processEnded,    // ended; *exitCode holds its exit code
  processUnknown,  // the state cannot be obtained
};

// Collects the end of the process: with wait, waits for it without a time
// limit. The exit code is the exit status 0-255, or -N when signal N ended
// the process. On Windows it is the program's exit code, a negative one
// (exit(-1)) as its low byte, as on POSIX (255); a system exception code
// (0xC0000005 and the like) reads negative, as a signal does. A process is
// collected once; its handle is spent afterwards.
[[nodiscard]] ProcessState collectProcess(ProcessHandle process, bool wait, int* exitCode);

// Ends the process and every process it started (POSIX: its process group,
// which startProcess made for it; Windows: its job object): asks them to end
// (SIGTERM), waits up to graceSeconds for the process itself, then kills what
// is left of the tree. On Windows the tree is ended at once: a program
// without a console of ours has no request to end that it would read. The
// process is not collected.
void endProcessTree(ProcessHandle process, int graceSeconds);

// Gives up a process that has not been collected; it keeps running.
void releaseProcess(ProcessHandle process);

// Whether startProcess would find this program, the first element of an
// argument vector (a path with blanks is one program, a whole name): searched as
// startProcess searches, an existing file that is no folder (POSIX: a
// regular file that may be run). Nothing is started.
bool findsProgramFile(const std::string& program, programsearch::NameForm form = programsearch::wholeName);

// Whether startProcess would find the program of a command line that starts
// with this text, split as a command line is ("C:\Agent Tools\tool.exe"
// unquoted names "C:\Agent").
inline bool findsProgram(const char* commandLine) {
  if (commandLine == nullptr) return false;
  const std::vector<std::string> args = windowscommandline::splitCommandLine(commandLine);
  return !args.empty() && findsProgramFile(args[0], windowscommandline::programNameEndsAtBlank(commandLine)
                                                        ? programsearch::nameEndedAtBlank
                                                        : programsearch::wholeName);
}

}  // namespace platform

#endif
