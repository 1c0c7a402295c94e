// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBENVIRONMENT_H
#define DRIVER_ZEBENVIRONMENT_H

class File;
class TRequestFileName;

// Prepares the environment that every started program inherits: the request
// data file D/temp/N and its "env" entries, the credentials recorded in it,
// KESPBASE and KOVTOOLS. Only the first call of a process does anything.
void initializeEnvironment(const File& requestDirectory, const TRequestFileName& name);

// The value of the variable that the program reads by name (KOVPATH,
// WYVUSER, WYVPASS, KESPBASE, KOVTOOLS, RQDATAFILE), or null when it is not
// set. Set but empty reads as not set: the platform the program was made for
// has no empty variables. Template placeholders look variables up as they are.
const char* readVariable(const char* name);

// Lets the next call act again; for tests that prepare several runs in one
// process.
void resetEnvironmentInitialization();

#endif
