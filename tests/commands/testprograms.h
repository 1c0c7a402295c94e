// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_COMMANDS_TESTPROGRAMS_H
#define ZEB_TESTS_COMMANDS_TESTPROGRAMS_H

#include <string>

#include "rado/jstring.h"

// Path of a program built from tests/programs, with the file's own name
// (".exe" on Windows): a path is started exactly as given.
inline std::string testProgram(const std::string& name) {
#ifdef _WIN32
  return std::string(ZEB_BINARY_DIR) + "/testbin/" + name + ".exe";
#else
  return std::string(ZEB_BINARY_DIR) + "/testbin/" + name;
#endif
}

inline String testProgramString(const std::string& name) { return String(testProgram(name).c_str()); }

#endif
