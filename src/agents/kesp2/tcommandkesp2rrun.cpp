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
  trace << "Remote execution of: " << args.getQuotedArg(0) << "\n";

  CSynchProcess rexec(TAgentKesp2::getRexecProgram(),
                      TAgentKesp2::getRemoteRunArguments(kesp2QuotedArgs(args, 0)));
  result.returnCode = rexec.execApp();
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
