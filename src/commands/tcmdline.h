// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_TCMDLINE_H
#define COMMANDS_TCMDLINE_H

#include "rado/jstring.h"
#include "rado/jvector.h"

// A request's parameter text split into arguments once, handed out by index:
// as split, or quoted again for pasting into a tool's command line.
//
// Arguments are separated by runs of blanks and control characters. The
// apostrophe and the double quote work one and the same quoting switch and
// are never part of an argument; while quoting is on, blanks and control
// characters belong to the argument. A quoted empty text standing alone is
// an empty argument.
class TCmdLine {
 public:
  explicit TCmdLine(const String& parameters);
  TCmdLine(const TCmdLine&) = delete;
  TCmdLine& operator=(const TCmdLine&) = delete;
  virtual ~TCmdLine();

  int getArgCount() const;
  // The argument as split; an empty text when index is out of range.
  const String& getArg(int index) const;
  // The argument in double quotes when it contains a blank, else unchanged;
  // an empty text when index is out of range.
  String getQuotedArg(int index) const;
  // The argument written for a program's command line, so that the split
  // every started program gets (the C run time's, windowscommandline.h)
  // gives it back whole: an empty argument, a tab, a trailing backslash and
  // a double quote included. Index 0 is the program name, which that split
  // takes without escapes: it is quoted when it holds a blank or a tab.
  String getCommandLineArg(int index) const;

 private:
  // Appends the arguments of the (trimmed) text to args as new Strings.
  void splitArguments(const String& text);

  StringVector* args;
};

#endif
