// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2ls.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Ls::doExecute() {
  Trace trace("TCommandKesp2Ls::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  String toolCommand(u"list ");
  toolCommand.append(args.getQuotedArg(0));
  if (args.getArgCount() > 1) toolCommand.append(u" -w ").append(args.getQuotedArg(1));

  StringArray output;
  if (runKesp2ToolCommand(trace, toolCommand, result, output)) {
    result.status = kesp2OutputHasLines(trace, output, 5) ? statusSuccess : statusFailure;
  }
  return result;
}
