// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tvarnucommandsupport.h"

#include "agents/varnu/tagentvarnu.h"

namespace varnu {

// Only a tool that could not be started is traced here, at fatal level; a positive nonzero code is
// left for each caller to judge, as runCleanly and runUnchecked do differently.
int runTool(Trace& trace, const ArgumentVector& call, StringArray& output) {
  int exitCode = TAgentVarnu::runTool(call, output);
  if (exitCode < 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed\n";
  }
  return exitCode;
}

ArgumentVector objectOnTarget(const char* word, const TCmdLine& cmdLine) {
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String(word)).addRequestArgument(cmdLine, 0);
  // Arguments after the second are not passed on: for the arguments "x", "t" and "extra" the call
  // is "<word> x -w t", so commands with more options build their own call.
  if (cmdLine.getArgCount() > 1) call.add(String("-w")).addRequestArgument(cmdLine, 1);
  return call;
}

// Only status and return code are set; every other field of the result keeps its default.
TCommandResult finished(int status, int exitCode) {
  TCommandResult result;
  result.status = status;
  result.returnCode = exitCode;
  return result;
}

TCommandResult skipped(Trace& trace) {
  trace.setLevel(Trace::levelWarning) << "same source and target, skipping operation\n";
  TCommandResult result;
  // The return code keeps its default, since no tool was run.
  result.status = statusOptimizedAway;
  return result;
}

void traceArguments(Trace& trace, const TCmdLine& cmdLine) {
  trace << "Arg count: " << cmdLine.getArgCount() << "\n";
  for (int i = 0; i < cmdLine.getArgCount(); ++i) {
    trace << "Argv#" << i << " = '" << cmdLine.getQuotedArg(i) << "'\n";
  }
}

void traceOutput(Trace& trace, const StringArray& output) {
  trace << "execution successful, parsing output...\n";
  // The line count and each output line are traced at verbose level.
  trace.setLevel(Trace::levelVerbose) << "output length is " << output.length() << " line(s)\n";
  for (int i = 0; i < output.length(); ++i) {
    trace.setLevel(Trace::levelVerbose) << output[i] << "\n";
  }
}

}  // namespace varnu
