// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2unimplemented.h"

#include "rado/trace.h"

namespace {

// The fatal trace is written even when the status passed in is statusSuccess, so traces show which
// command was skipped.
TCommandResult notImplemented(Trace& trace, int status) {
  trace.setLevel(Trace::levelFatal) << "command not implemented\n";
  TCommandResult result;
  result.status = status;
  return result;
}

}  // namespace

TCommandResult TCommandKesp2Cat::doExecute() {
  Trace trace("TCommandKesp2Cat::doExecute");
  return notImplemented(trace, statusSuccess);
}

TCommandResult TCommandKesp2Uncat::doExecute() {
  Trace trace("TCommandKesp2Uncat::doExecute");
  return notImplemented(trace, statusSuccess);
}

TCommandResult TCommandKesp2Transfer::doExecute() {
  Trace trace("TCommandKesp2Transfer::doExecute");
  // statusOptimizedAway rather than statusSuccess, because a transfer is an asynchronous command
  // with nothing submitted.
  return notImplemented(trace, statusOptimizedAway);
}
