// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBMAIN_H
#define DRIVER_ZEBMAIN_H

#include "driver/zebexecute.h"

class StringArray;
class Trace;
class TRequestFileLock;
class TRequestFileName;

// The program: without arguments it only notifies the GUI; with "/REQUEST"
// it expands the GUI's file into a request file and runs it; otherwise an
// agent called it as termination procedure and the waiting request file is
// carried on. Returns the exit status: 0 when the request file waits,
// completed or failed (and after the notification), -1 when the run could
// not start or its outcome makes no sense.
int zebMain(int argc, char** argv);

// The operator's options, which come first and start with "--" (or are
// "-h", "-V", "/?"): "--help", "--version" and "--check" alone are answered
// on standard output, and their status returned (1 when standard output
// cannot be written); with further arguments, or for an option of "--"
// that zeb does not know, the usage goes to standard error and the status
// is 2. Otherwise -1: the run goes on, with *verbose telling whether
// "--verbose" was given and *first the index of the first argument after it.
int answerOperatorOptions(int argc, char** argv, bool* verbose, int* first);

// The part of a run that follows once its request file is known: runs the
// file RunState::requestDirectory/requestFileName with commands made by
// factory, reports the outcome, renames the file after its new state and,
// when the file has finished, deletes its data file and notifies the GUI.
// A lock the run holds on the file is released right after the rename.
// Returns the exit status.
int executeRequestFile(Trace& trace, TRequestFileName& requestFileName, int firstRun, const StringArray& arguments,
                       CommandFactory factory, TRequestFileLock* lock = nullptr);

#endif
