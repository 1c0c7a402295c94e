// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2inst.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Inst::doExecute() {
  Trace trace("TCommandKesp2Inst::doExecute");
  const TCmdLine& args = getCmdLine();
  String requestText(u"install ");
  requestText.append(args.getQuotedArg(0));
  if (args.getArgCount() > 1) {
    // Only the exact word forces; anything else is taken as "noforce".
    requestText.append(args.getQuotedArg(1) == String(u"force") ? u" force" : u" noforce");
  }
  if (args.getArgCount() > 2) requestText.append(u' ').append(args.getQuotedArg(2));
  return submitKesp2Request(trace, requestText);
}
