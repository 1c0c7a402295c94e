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

// "--help" or "/?" as the only argument prints the usage, "--version" the
// version, both on standard output; returns 0 then, and 1 (nothing printed)
// for any other command line.
int printUsageOrVersion(int argc, char** argv);

// The part of a run that follows once its request file is known: runs the
// file RunState::requestDirectory/requestFileName with commands made by
// factory, reports the outcome, renames the file after its new state and,
// when the file has finished, deletes its data file and notifies the GUI.
// A lock the run holds on the file is released right after the rename.
// Returns the exit status.
int executeRequestFile(Trace& trace, TRequestFileName& requestFileName, int firstRun, const StringArray& arguments,
                       CommandFactory factory, TRequestFileLock* lock = nullptr);

#endif
