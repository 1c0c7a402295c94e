// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2inst.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Inst::doExecute() {
  Trace trace("TCommandKesp2Inst::doExecute");
  const TCmdLine& args = getCmdLine();
  ArgumentVector call = TAgentKesp2::asynchCall();
  call.add(String(u"install")).addRequestArgument(args, 0);
  if (args.getArgCount() > 1) {
    // Only the exact word forces; anything else is taken as "noforce".
    call.add(String(args.getQuotedArg(1) == String(u"force") ? u"force" : u"noforce"));
  }
  if (args.getArgCount() > 2) call.addRequestArgument(args, 2);
  return submitKesp2Request(trace, call);
}
