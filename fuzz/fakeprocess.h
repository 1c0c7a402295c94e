// SPDX-License-Identifier: Apache-2.0
#ifndef FUZZ_FAKEPROCESS_H
#define FUZZ_FAKEPROCESS_H

#include <string>
#include <vector>

// A process platform that starts nothing: each program "started" takes the
// next scripted answer, prints its output and ends with its exit code. The
// agent output targets link it in place of the real one, so that the tools'
// output reaches the parsers through the real runner without a child.
namespace fakeprocess {

struct Answer {
  int exitCode;        // -1: the program cannot be started
  std::string output;  // what it writes on its standard output
};

// Replaces the script; once it is used up, every program ends with 0 and
// prints nothing.
void setAnswers(const std::vector<Answer>& answers);

// How many programs were asked for since the last setAnswers.
int startCount();

}  // namespace fakeprocess

#endif
