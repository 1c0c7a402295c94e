// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2rrun.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "commands/csynchprocess.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2RRun::doExecute() {
  Trace trace("TCommandKesp2RRun::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  // Only argument 0 is traced, quoted when it holds a blank.
  trace << "Remote execution of: " << args.getQuotedArg(0) << "\n";

  ArgumentVector call = TAgentKesp2::remoteRunCall();
  // Every argument from 0 on follows "E", so argument 0 is the program run remotely. Unlike the
  // tool commands, its output is never read.
  addKesp2RequestArguments(call, args, 0);
  CSynchProcess rexec(call);
  result.returnCode = rexec.execApp();
  // Same split as runKesp2ToolCommand: negative is statusError, positive is statusFailure, and 0
  // is statusSuccess.
  if (result.returnCode < 0) {
    trace.setLevel(Trace::levelFatal) << "execution failed\n";
    result.status = statusError;
  } else if (result.returnCode > 0) {
    result.status = statusFailure;
  } else {
    trace << "execution successful\n";
    result.status = statusSuccess;
  }
  return result;
}
