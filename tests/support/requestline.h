// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_REQUESTLINE_H
#define ZEB_TESTS_SUPPORT_REQUESTLINE_H

#include <gtest/gtest.h>

#include <string>

#include "requests/trequest.h"

// An open request of the agent letter and command word with parameters, as
// the factory receives it.
inline TRequest request(const std::string& agent, const std::string& word, const std::string& parameters) {
  TRequest r;
  std::string line = agent + " Q N null 0     " + word + " " + parameters;
  EXPECT_EQ(r.assignLine(String(line.c_str())), 1) << line;
  return r;
}

#endif
