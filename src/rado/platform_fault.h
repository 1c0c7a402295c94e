// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_FAULT_H
#define RADO_PLATFORM_FAULT_H

// Fault point of the platform services, for the fault test. In a build made
// with ZEB_FAULTS, the environment variable ZEB_FAULT="service:N:error" makes
// the Nth call of that service fail with the named error (as "write:3:ENOSPC";
// the services are open, read, write, sync, rename, remove, lock, spawn,
// send and close, whose descriptor is closed all the same; the errors ENOSPC, EIO, EACCES, EBUSY, ENOENT, EPERM).
// The process takes the variable out of its environment at its first call, so its children run without faults, and
// when ZEB_FAULT_REPORT names a file it appends "service N error" to it when the fault is injected: a run that
// makes fewer calls reports nothing. In every other build no call fails here.
#ifdef ZEB_FAULTS
#include <string>
#endif

namespace platform {

// True when this call of the service is to fail; the system's error (errno,
// and on Windows the last-error value) is then set to the fault's.
[[nodiscard]] bool faultInjected(const char* service);

#ifdef ZEB_FAULTS
// What faultInjected (rado/faultpoint.cpp) asks of each system: the code of
// an error's name (0 for a name it does not know), the variables taken out
// of the environment, a line appended to the report without passing the
// fault point, and the error set as a failed call of the system sets it.
long faultErrorCode(const char* name);
void forgetFaultVariables();
void appendFaultReport(const char* path, const std::string& line);
void raiseFaultError(long code);
#endif

}  // namespace platform

#endif
