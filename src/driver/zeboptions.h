// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBOPTIONS_H
#define DRIVER_ZEBOPTIONS_H

class StringArray;

// Reads "/REQUEST", "/SYNCH" and the agent families' credential options
// ("/U", "/P") from the argument list (element 0 is the program) into
// RunState, the families and the environment.
// Returns 0 when the command line is accepted, -1 when it is not.
int parseCommandLine(const StringArray& arguments);

#endif
