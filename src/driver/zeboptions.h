// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBOPTIONS_H
#define DRIVER_ZEBOPTIONS_H

class StringArray;

// Reads "/U", "/P", "/REQUEST" and "/SYNCH" from the argument list (element 0
// is the program) into RunState, the Varnu agent and the environment.
// Returns 0 when the command line is accepted, -1 when it is not.
int parseCommandLine(const StringArray& arguments);

#endif
