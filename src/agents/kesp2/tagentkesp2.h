// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_TAGENTKESP2_H
#define AGENTS_KESP2_TAGENTKESP2_H

#include "commands/csynchprocess.h"
#include "commands/tcommand.h"
#include "rado/jstring.h"

// Class-wide settings and tool calls of the Kesp2 agent. No instance is made.
//
// Every Kesp2 tool call runs the remote-execution program (rexecProgram) with
// one of three argument forms, each starting with rexecParameters:
//   tool command          "E", "qdx.exe" and the catalogue tool's command
//   asynchronous request  "E", proxyProgram, "ADD" and the request
//   remote run            "E" and a program with its arguments
class TAgentKesp2 {
 public:
  TAgentKesp2() = delete;

  static void setToolName(const String& name);
  static void setRexecProgram(const String& program);
  // Stored trimmed and followed by one blank (empty when only blanks).
  static void setRexecParameters(const String& parameters);
  static void setProxyProgram(const String& program);

  // Stored only: the tool command always names qdx.exe.
  static String getToolName();
  static String getRexecProgram();
  static String getRexecParameters();
  static String getProxyProgram();

  // rexecParameters followed by "E qdx.exe ".
  static String getToolPrefix();
  // The call of rexecProgram for each of the three forms, the command's own
  // arguments still to be added. rexecParameters is written text (options
  // for the remote-execution program, split as a command line is).
  static ArgumentVector toolCall();
  static ArgumentVector asynchCall();
  static ArgumentVector remoteRunCall();

  // Hands a request (an asynchCall with the request's arguments) to the
  // agent's server through the proxy program. The result is submitted 1
  // with the program's exit code; statusSuccess when it exited with 0, with
  // the server and the sequence number of its answer (empty and 0 when it
  // gave none), statusError otherwise.
  static TCommandResult execAsynchRequest(const ArgumentVector& call);
};

#endif
