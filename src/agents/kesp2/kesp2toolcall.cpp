// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/kesp2toolcall.h"

#include "agents/kesp2/tagentkesp2.h"
#include "commands/csynchprocess.h"
#include "rado/trace.h"

// A negative return code means the tool could not be run (statusError), a positive one is the
// tool's own failure (statusFailure). Output is filled only after exit code 0, so on false it
// keeps whatever the caller passed in.
bool runKesp2ToolCommand(Trace& trace, const ArgumentVector& call, TCommandResult& result, StringArray& output) {
  CSynchProcess tool(call);
  result.returnCode = tool.execApp();
  if (result.returnCode < 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed\n";
    result.status = statusError;
    return false;
  }
  if (result.returnCode > 0) {
    result.status = statusFailure;
    return false;
  }
  output = tool.getOutput();
  trace << "execution successful, parsing output...\n";
  // Each line is traced at verbose level after the line count, so a failing parse can be checked
  // against the raw listing.
  trace.setLevel(Trace::levelVerbose) << "output length is " << output.length() << " line(s)\n";
  for (int i = 0; i < output.length(); ++i) {
    trace.setLevel(Trace::levelVerbose) << output[i] << "\n";
  }
  return true;
}

// The status set by execAsynchRequest is overwritten here from the return code alone: nonzero is
// statusError, 0 is statusSuccess.
TCommandResult submitKesp2Request(Trace& trace, const ArgumentVector& call) {
  TCommandResult result = TAgentKesp2::execAsynchRequest(call);
  if (result.returnCode != 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed with return code: " << result.returnCode << "\n";
    result.status = statusError;
  } else {
    trace << "execution successful, server is " << result.serverName << ", sequence number is "
          << result.sequenceNumber << "\n";
    result.status = statusSuccess;
  }
  return result;
}

bool kesp2OutputHasLines(Trace& trace, const StringArray& output, int minimum) {
  if (output.length() >= minimum) return true;
  trace.setLevel(Trace::levelError) << "output is only " << output.length() << " line(s): too short\n";
  return false;
}

void addKesp2RequestArguments(ArgumentVector& call, const TCmdLine& args, int first) {
  // A first at or past the argument count adds nothing.
  for (int i = first; i < args.getArgCount(); ++i) call.addRequestArgument(args, i);
}
