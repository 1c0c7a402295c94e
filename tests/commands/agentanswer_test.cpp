// SPDX-License-Identifier: Apache-2.0
#include "commands/agentanswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/printers.h"

namespace {

// Copies each line into a StringArray of the same length; an empty vector gives the zero-length
// array that the last case passes.
StringArray linesOf(const std::vector<std::string>& lines) {
  StringArray output(static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) output[static_cast<int>(i)] = String(lines[i].c_str());
  return output;
}

// given tells whether a sequence-number line was found at all; usable tells whether
// hasUsableNumber accepts the number. The value is taken from column 21 on: in "Sequence number:
// 4242" that column holds the final 2, so the number is 2, and the short server line yields no
// server.
TEST(AgentAnswerTest, ServerAndNumberFromColumn21) {
  const struct {
    std::vector<std::string> lines;
    const char* server;
    int number;
    bool given;
    bool usable;
  } cases[] = {
      {{"QDXP0010I added", "Server:             SRV01", "Sequence number:    42"}, "SRV01", 42, true, true},
      {{"   Server:             SRV01  ", "\tSequence number:    42"}, "SRV01", 42, true, true},
      {{"Server:             A", "Sequence number:    1", "Server:             B", "Sequence number:    2"},
       "B",
       2,
       true,
       true},
      {{"Sequence number:       77x"}, "", 77, true, true},
      // The value is read from its column, not after the colon.
      {{"Server: SRV01", "Sequence number: 4242"}, "", 2, true, true},
      // Answers that name no request a callback could complete.
      {{"Server:             SRV01", "Sequence number:    0"}, "SRV01", 0, true, false},
      {{"Sequence number:    -5"}, "", -5, true, false},
      {{"Sequence number:    n/a"}, "", 0, true, false},
      {{"Sequence number:"}, "", 0, true, false},
      {{"Server:             SRV01"}, "SRV01", 0, false, false},
      {{"Servers:            X", "Sequence:           9"}, "", 0, false, false},
      {{}, "", 0, false, false},
  };
  // Repeated lines leave the last one's values, and blanks and tabs around a line are ignored.
  // Digits stop at the first other character, so 77x gives 77, and only a given number above zero
  // is usable.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    const AgentAnswer answer = readAgentAnswer(linesOf(c.lines));
    EXPECT_EQ(answer.server, String(c.server));
    EXPECT_EQ(answer.sequenceNumber, c.number);
    EXPECT_EQ(answer.numberGiven, c.given);
    EXPECT_EQ(answer.hasUsableNumber(), c.usable);
  }
}

}  // namespace
