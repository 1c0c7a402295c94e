// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBRUNSTATE_H
#define DRIVER_ZEBRUNSTATE_H

#include "rado/jstring.h"

// Process-wide state of one run: what the settings, the options and the
// run mode decided. One run handles at most one request file.
struct RunState {
  // From zeb.ini and KOVPATH (readSettings).
  static String kovDirectory;      // KOVPATH, always ending with the separator
  static String tracePath;         // directory of the trace files and message log
  static String ruleFile;          // rule file that expands GUI requests
  static String guiInetName;       // host of the GUI; empty disables notification
  static int guiInetPort;          // UDP port of the GUI; 0 disables notification
  static int lockWaitSeconds;      // how long a run waits for another run's request-file lock
  static int callbackWaitSeconds;  // how long a termination run looks for its waiting file

  // From the command line (parseCommandLine).
  static String submittedRequestFile;  // path given with /REQUEST
  static int guiSubmission;            // 1 when /REQUEST was given

  // Directory of the request file being run.
  static String requestDirectory;
};

#endif
