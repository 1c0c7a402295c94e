// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_CSYNCHPROCESS_H
#define COMMANDS_CSYNCHPROCESS_H

#include "rado/jarray.h"
#include "rado/jobject.h"
#include "rado/jstring.h"

// Runs one external program to its end, keeps its standard output as lines
// and returns its exit code. Every run is recorded in the message log
// (ZEB0034, ZEB0035).
//
// Output lines: each byte is one character (a 0 byte is dropped). A line
// ends with CR LF only; a lone LF stays inside the line. Each line loses its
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
  // Both are trimmed; arguments may be empty.
  CSynchProcess(const String& program, const String& arguments);
  CSynchProcess(const CSynchProcess&) = delete;
  CSynchProcess& operator=(const CSynchProcess&) = delete;
  ~CSynchProcess() override;

  // Runs "program arguments" and returns its exit code, or -1 when it could
  // not be started or its exit code could not be had. The child's standard
  // input is at its end from the start; its standard error is thrown away.
  // In the trace and the message log everything after the first " -p " of
  // the command line shows as asterisks.
  virtual int execApp();
  // The output lines of the last execApp (none after a negative exit code).
  // Owned by the runner; valid until the next execApp.
  virtual const StringArray& getOutput() const;

  // With false, execApp reads the output to its end and keeps none of it,
  // for callers that never look at it.
  void setOutputKept(bool kept);

  static const int maxOutputLines = 10000;
  static const int maxOutputCharacters = 2 * 1024 * 1024;

  // The command line as the trace and the message log show it: everything
  // after the first " -p " (the agent password, always the last option) is
  // replaced by eight asterisks, so neither the password nor its length
  // appears.
  static String shownCommandLine(const String& commandLine);

 private:
  String program;
  String arguments;
  StringArray* output;
  bool keepOutput_;
};

#endif
