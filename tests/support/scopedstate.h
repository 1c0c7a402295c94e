// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_SCOPEDSTATE_H
#define ZEB_TESTS_SUPPORT_SCOPEDSTATE_H

// Guards for what a test changes in the whole process. The program under
// test sets variables of its own environment (NUMREQ, RQDATAFILE, the
// agents' credentials) and tests change the current folder; a test that
// does either holds a guard, so that the tests after it, in the same
// process, start from what was there before.

#include <map>
#include <string>

#include "support/portable.h"

// Restores every environment variable when it goes: those set since are
// removed, those changed or removed get their old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment() : saved_(portable::environment()) {}
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : portable::environment()) {
      if (saved_.count(name) == 0) portable::unsetEnv(name.c_str());
    }
    for (const auto& [name, value] : saved_) portable::setEnv(name.c_str(), value.c_str());
  }

 private:
  std::map<std::string, std::string> saved_;
};

// Goes back to the current folder of its making when it goes.
class ScopedDirectory {
 public:
  ScopedDirectory() : saved_(portable::currentDirectory()) {}
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;
  ~ScopedDirectory() { (void)portable::changeDirectory(saved_.c_str()); }

 private:
  std::string saved_;
};

#endif
