// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2exec.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "rado/trace.h"

TCommandResult TCommandKesp2Exec::doExecute() {
  Trace trace("TCommandKesp2Exec::doExecute");
  ArgumentVector call = TAgentKesp2::asynchCall();
  call.add(String(u"exec"));
  // Every argument from 0 on follows "exec", so argument 0 is the program and the rest are its
  // arguments; with no arguments, "exec" goes alone.
  addKesp2RequestArguments(call, getCmdLine(), 0);
  return submitKesp2Request(trace, call);
}
