// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_TRACEFILES_H
#define RADO_TRACEFILES_H

#include "rado/jstring.h"

// The trace's files are chosen here, apart from the trace itself: choosing
// them takes File, and File traces its own failures, so the trace does not
// use File.

// Chooses the trace file (zebtrace1.txt or zebtrace2.txt) in the directory
// named by the TracePath setting and the message log beside it, then traces
// every level.
void selectLogFiles(const String& traceDirectory);

#endif
