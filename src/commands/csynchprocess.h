// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_CSYNCHPROCESS_H
#define COMMANDS_CSYNCHPROCESS_H

#include <string>
#include <vector>

#include "commands/tcmdline.h"
#include "rado/jarray.h"
#include "rado/jobject.h"
#include "rado/jstring.h"

// A program and its arguments, each handed to the program whole: a blank or
// a double quote in an element is the element's own. Beside the elements it
// keeps the command line the trace and the message log show for them.
class ArgumentVector {
 public:
  // The program: a path with blanks is one program and needs no quotes. A
  // value written in double quotes (as tool settings once had to be) loses
  // them, as the program name of a command line does. Trimmed.
  explicit ArgumentVector(const String& program);

  // The program element of a tool setting: trimmed, without double quotes.
  static String programElement(const String& setting);

  // One argument, whole. Shown as a command line carries it: in double
  // quotes when it is empty or holds a blank, a tab or a double quote.
  ArgumentVector& add(const String& argument);

  // A program named as an argument (a tool setting, as the program is):
  // one element, double quotes dropped, shown as add shows it.
  ArgumentVector& addProgram(const String& program);

  // Text written the way a command line carries arguments (a request's
  // argument in double quotes when it holds a blank, a setting that holds
  // several options): its arguments are what the Windows split makes of
  // it, and it is shown as written. Used only where the text comes written
  // that way; anything a caller holds as one value goes through add.
  ArgumentVector& addWritten(const String& text);

  // Argument index of a request's command, as it has always reached the
  // agents' tools: written by getQuotedArg (in double quotes when it holds a
  // blank) and split as a command line. The tools have always received that
  // split: an empty argument is no argument at all, and a double quote
  // inside one is read as quoting, not kept.
  ArgumentVector& addRequestArgument(const TCmdLine& args, int index);

  const String& program() const { return program_; }
  const std::vector<String>& arguments() const { return arguments_; }
  // The arguments as shown: the pieces added, one blank after each but the
  // last (pieces that are empty or end in blanks keep that).
  const String& shownArguments() const { return shown_; }
  // The program and the arguments, in the machine's multibyte code.
  std::vector<std::string> elements() const;

 private:
  String program_;
  String shownProgram_;
  std::vector<String> arguments_;
  String shown_;
  bool shownAny_ = false;

  void appendShown(const String& piece);

  friend class CSynchProcess;
};

// Runs one external program to its end, keeps its standard output as lines
// and returns its exit code. Every run is recorded in the message log
// (ZEB0034, ZEB0035).
//
// Output lines: each byte is one character (a 0 byte is dropped). A line
// ends at the system's own line end (platform::outputLineEnd): LF on POSIX,
// CR LF only on Windows, where a lone LF stays inside the line. Each line loses its
// trailing blanks and control characters, leading blanks stay, and a line
// left empty still counts. Text after the last line end becomes a last line
// only when something of it remains after the same trimming.
//
// Whatever a program prints, what is kept stays small: the first
// maxOutputLines lines, as long as they hold no more than
// maxOutputCharacters characters (as received, line ends included). The
// first line that does not fit and every line after it are read and
// dropped, and one warning in the trace says how many.
class CSynchProcess : public Object {
 public:
  // A command line a user wrote: "program arguments", split once when the
  // program starts (platform_process.h). Both are trimmed; arguments may be
  // empty.
  CSynchProcess(const String& program, const String& arguments);
  // A program and its arguments, each handed over whole.
  explicit CSynchProcess(const ArgumentVector& call);
  CSynchProcess(const CSynchProcess&) = delete;
  CSynchProcess& operator=(const CSynchProcess&) = delete;
  ~CSynchProcess() override;

  // Runs "program arguments" and returns its exit code, or -1 when it could
  // not be started or its exit code could not be had. The child's standard
  // input is at its end from the start; its standard error is thrown away.
  // In the trace and the message log the word after each " -p " of the
  // command line shows as asterisks (shownCommandLine).
  virtual int execApp();
  // The output lines of the last execApp (none after a negative exit code).
  // Owned by the runner; valid until the next execApp.
  virtual const StringArray& getOutput() const;

  // With false, execApp reads the output to its end and keeps none of it,
  // for callers that never look at it.
  void setOutputKept(bool kept);

  // The runner of a local program ("lrun"), whose limit is the command
  // limit; every other runs an agent's tool, under the tool limit.
  void setLocalProgram(bool local);

  // How long a tool's call and a local program may run, in seconds (0: no
  // limit; the settings ToolTimeoutSeconds and CommandTimeoutSeconds). A
  // program still running then is ended with everything it started
  // (ZEB0047) and execApp gives -1. A stop request ends it the same way.
  static void setTimeLimits(int toolSeconds, int commandSeconds);
  // The limit of a local program's runner, or of a tool's.
  static int timeLimitSeconds(bool localProgram);
  // How many calls the limits have ended since the program started: a
  // request whose program was ended for its limit fails with its failure
  // action, whatever its command makes of the -1.
  static int timeLimitEnds();
  // How long an ended program has between the request to end and the kill.
  static const int endGraceSeconds = 5;

  static const int maxOutputLines = 10000;
  static const int maxOutputCharacters = 2 * 1024 * 1024;

  // The command line as the trace and the message log show it: the word
  // after each " -p " (an agent password; in double quotes when it has a
  // blank) is replaced by eight asterisks, so neither the password nor its
  // length appears; what follows it, a remote command among others, stays.
  static String shownCommandLine(const String& commandLine);

 private:
  String program;
  String arguments;
  // The elements of a call made as an argument vector; empty for a command
  // line, which is split when it starts.
  std::vector<std::string> elements_;
  StringArray* output;
  bool keepOutput_;
  bool localProgram_ = false;
};

#endif
