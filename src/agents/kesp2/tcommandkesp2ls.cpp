// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2ls.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Ls::doExecute() {
  Trace trace("TCommandKesp2Ls::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  ArgumentVector call = TAgentKesp2::toolCall();
  call.add(String(u"list")).addRequestArgument(args, 0);
  // Argument 1 is optional; without it, no "-w" is added either.
  if (args.getArgCount() > 1) call.add(String(u"-w")).addRequestArgument(args, 1);

  StringArray output;
  if (runKesp2ToolCommand(trace, call, result, output)) {
    // Only reached after exit code 0; fewer than 5 lines, an empty listing for example, gives
    // statusFailure.
    result.status = kesp2OutputHasLines(trace, output, 5) ? statusSuccess : statusFailure;
  }
  return result;
}
