// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_ENV_H
#define RADO_PLATFORM_ENV_H

// Environment service. Children inherit the process environment, so this is
// how options, settings and the request data file reach started programs.
namespace platform {

// The variable's value, or null when it is not set. Names are case-sensitive.
const char* getEnvironment(const char* name);

// Applies "NAME=value": sets the variable; "NAME=" removes it; a text without
// "=" changes nothing. The text is copied and kept for the life of the process.
void putEnvironment(const char* assignment);

// This process's id, which no other running process has.
long long currentProcessId();

}  // namespace platform

#endif
