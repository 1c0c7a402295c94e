// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBENVIRONMENT_H
#define DRIVER_ZEBENVIRONMENT_H

#include "rado/jstring.h"
#include "rado/platform_error.h"

class File;
class TRequestFileName;

// What became of the request data file in initializeEnvironment.
struct DataFileOutcome {
  String path;  // the request data file, temp/<base> of the request folder
  // It exists but could not be opened or read: its entries, the credentials
  // among them, did not reach the environment.
  platform::Result readFailure;
  // Credentials were given that the file did not hold, and they could not be
  // saved into it: they would not reach the termination runs.
  platform::Result saveFailure;
};

// Prepares the environment that every started program inherits: the request
// data file D/temp/N and its "env" entries, the credentials recorded in it,
// the agent families' environment defaults and KOVTOOLS. Only the first call of a process does anything; a
// later one returns an outcome without failures. A data file whose content
// is refused (UTF-16, a line that cannot be read as written) is taken for a
// missing one, not for an unread one.
[[nodiscard]] DataFileOutcome initializeEnvironment(const File& requestDirectory, const TRequestFileName& name);

// The value of the variable that the program reads by name (KOVPATH,
// the families' credentials and environment defaults, KOVTOOLS, RQDATAFILE), or null when it is not
// set. Set but empty reads as not set: the platform the program was made for
// has no empty variables. Template placeholders look variables up as they are.
const char* readVariable(const char* name);

// Lets the next call act again; for tests that prepare several runs in one
// process.
void resetEnvironmentInitialization();

#endif
