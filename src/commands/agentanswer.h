// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_AGENTANSWER_H
#define COMMANDS_AGENTANSWER_H

#include "rado/jarray.h"
#include "rado/jstring.h"

// What an agent's tool answers when it has queued an asynchronous request,
// read the same way for every family: among the output lines, each trimmed
// first, one that begins with "Server:" gives the server and one that
// begins with "Sequence number:" the request's number, each from its 21st
// character (index 20) on, trimmed; the number is read as a decimal number
// (digits up to the first other character, 0 without any). A later line of
// the same kind replaces an earlier one; every other line is passed over.
struct AgentAnswer {
  String server;  // empty when no line gives one
  int sequenceNumber = 0;
  // Whether a "Sequence number:" line was there at all.
  bool numberGiven = false;

  // Whether the number can name the request when the agent calls back: a
  // positive one. An answer without one (no line, 0, a negative number)
  // leaves a request that no callback completes.
  bool hasUsableNumber() const { return sequenceNumber > 0; }
};

[[nodiscard]] AgentAnswer readAgentAnswer(const StringArray& output);

#endif
