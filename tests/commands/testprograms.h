// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_COMMANDS_TESTPROGRAMS_H
#define ZEB_TESTS_COMMANDS_TESTPROGRAMS_H

#include <string>

#include "rado/jstring.h"

// Path of a program built from tests/programs.
inline std::string testProgram(const std::string& name) {
  return std::string(ZEB_BINARY_DIR) + "/testbin/" + name;
}

inline String testProgramString(const std::string& name) { return String(testProgram(name).c_str()); }

#endif
