// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_env.h"

#include <process.h>

#include <cstdlib>
#include <cstring>

namespace platform {

const char* getEnvironment(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  return std::getenv(name);
}

void putEnvironment(const char* assignment) {
  if (assignment == nullptr) return;
  const char* eq = std::strchr(assignment, '=');
  if (eq == nullptr || eq == assignment) return;
  // The run time keeps its own copy of the text; "NAME=" removes the variable.
  _putenv(assignment);
}

long long currentProcessId() { return static_cast<long long>(_getpid()); }

}  // namespace platform
