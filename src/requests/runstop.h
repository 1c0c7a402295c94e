// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_RUNSTOP_H
#define REQUESTS_RUNSTOP_H

// Whether the run was asked to stop (platform::stopRequest). The first call
// that finds it so writes "ZEB0046 [F] The run was stopped by <name>" to the
// message log, so that the line comes before anything else the run writes
// about its end.
bool runStopped();

// Forgets the request and its line: for tests that stop their own process.
void forgetRunStop();

#endif
