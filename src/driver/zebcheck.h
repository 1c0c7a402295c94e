// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBCHECK_H
#define DRIVER_ZEBCHECK_H

#include <string>

// "zeb --check": reads zeb.ini, the rule file and the request folders as a
// run would, changes nothing, takes no lock and writes no trace or message
// log. Every problem found is one line of *report, "FILE:LINE: KEY:
// problem" (LINE 0 when the problem is the file's as a whole). Returns 0
// when there is none, 1 otherwise.
int checkInstallation(std::string* report);

#endif
