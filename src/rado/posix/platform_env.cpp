// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_env.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

const char* getEnvironment(const char* name) {
  // A null or empty name gives nullptr without asking the environment.
  if (name == nullptr || name[0] == 0) return nullptr;
  return std::getenv(name);
}

void putEnvironment(const char* assignment) {
  if (assignment == nullptr) return;
  const char* eq = std::strchr(assignment, '=');
  // Text without '=' or with an empty name before it is ignored; "NAME=" with nothing after the
  // sign removes NAME rather than setting it empty.
  if (eq == nullptr || eq == assignment) return;
  std::string name(assignment, static_cast<size_t>(eq - assignment));
  if (eq[1] == 0) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), eq + 1, 1);
  }
}

long long currentProcessId() { return static_cast<long long>(::getpid()); }

}  // namespace platform
