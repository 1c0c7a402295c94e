// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_TAGENTVARNU_H
#define AGENTS_VARNU_TAGENTVARNU_H

#include "commands/csynchprocess.h"
#include "commands/tcommand.h"
#include "rado/jarray.h"
#include "rado/jstring.h"

// Class-wide state and tool calls of the Varnu agent. No instance is made.
//
// Every call of the agent's tool runs the tool with an argument vector (the
// sub-command word first) and reads its exit code (-1 when the tool could
// not be started) and its standard output lines. Credentials go last, the
// password after "-p", so that a traced command line can be masked from
// there on.
class TAgentVarnu {
 public:
  TAgentVarnu() = delete;

  static void setUser(const String& user);
  static void setPassword(const String& password);
  static void setToolName(const String& name);
  static void setTermProc(const String& name);

  static String getToolName();
  static String getUser();
  static String getPassword();
  static String getTermProcName();

  // A call of the tool (its program, no argument yet).
  static ArgumentVector toolCall();

  // Adds "-u", the user and then "-p", the password, each pair only when
  // set. Each value is one argument, blanks and quotes included.
  static void addCredentials(ArgumentVector& call);

  // The agent server's name, learned from "svr" once per run; empty while
  // the tool does not tell it (the next call asks again).
  static String getServerName();
  // This system's target name, learned from "lstg -l" once per run.
  static String getTargetName();
  // "<domain address>_<target address>" of the given target (this system
  // when null) from "lstg -l"; the previous value when the tool fails.
  static String getTopologyName(const char16_t* targetName);

  // Submits an asynchronous request: adds the termination target
  // ("-m", "<target name>:<termination procedure>") and the credentials,
  // runs the tool, and reads the server and sequence number it assigned.
  static TCommandResult execAsynchRequest(ArgumentVector call);

  // Runs the call; its output lines, without trailing blanks, go to output.
  // Returns the exit code, -1 when not started.
  static int runTool(const ArgumentVector& call, StringArray& output);

  // The command line as it may be traced or logged: everything after the
  // first " -p " is hidden.
  static String maskPassword(const String& commandLine);

  // Forgets the names learned from the tool, so that the next call asks it
  // again. For a fresh start in tests.
  static void forgetLearnedNames();
};

#endif
