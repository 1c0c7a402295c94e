// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_SKIPPEDCASES_H
#define ZEB_TESTS_SUPPORT_SKIPPEDCASES_H

#include <gtest/gtest.h>

#include <string>

// The cases of a table that cannot run here (as root, under Wine). The test
// runs the others, then ends as skipped, naming each case it left out and
// why: no case is dropped silently.
class SkippedCases {
 public:
  void add(const std::string& name, const std::string& reason) {
    text_ += text_.empty() ? "" : "; ";
    text_ += "\"" + name + "\": " + reason;
  }
  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Ends the test as skipped when cases were left out; failures of the cases
// that ran still count.
#define REPORT_SKIPPED_CASES(cases) \
  if (!(cases).empty()) GTEST_SKIP() << "cases not run here: " << (cases).text()

#endif
