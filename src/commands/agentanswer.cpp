// SPDX-License-Identifier: Apache-2.0
#include "commands/agentanswer.h"

#include "rado/jinteger.h"

namespace {

// Where an answer line's value starts, after its label and blanks.
const int valueColumn = 20;

// A line of 20 characters or fewer has no value. For "Server:" followed by 13 blanks and "abc",
// the value is "abc".
String valueOf(const String& line) {
  if (line.length() <= valueColumn) return String();
  String value = line.substring(valueColumn);
  return value.trim();
}

}  // namespace

AgentAnswer readAgentAnswer(const StringArray& output) {
  AgentAnswer answer;
  for (int i = 0; i < output.length(); ++i) {
    String line(output[i]);
    // Trimming first makes column 20 count from the label, whatever indent the tool prints.
    line.trim();
    if (line.startsWith(u"Server:")) {
      answer.server = valueOf(line);
    } else if (line.startsWith(u"Sequence number:")) {
      answer.sequenceNumber = Integer::parseInt(valueOf(line), 10);
      answer.numberGiven = true;
    }
  }
  return answer;
}
