// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2exec.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Exec::doExecute() {
  Trace trace("TCommandKesp2Exec::doExecute");
  String requestText(u"exec ");
  requestText.append(kesp2QuotedArgs(getCmdLine(), 0));
  return submitKesp2Request(trace, requestText);
}
