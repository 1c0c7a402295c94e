// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2lscm.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "rado/trace.h"

namespace {

// Where the listing of an installed object carries its "I" mark.
const int markLine = 8;
const int markColumn = 33;

}  // namespace

TCommandResult TCommandKesp2Lscm::doExecute() {
  Trace trace("TCommandKesp2Lscm::doExecute");
  TCommandResult result;
  ArgumentVector call = TAgentKesp2::toolCall();
  call.add(String(u"list")).addRequestArgument(getCmdLine(), 0);

  StringArray output;
  if (!runKesp2ToolCommand(trace, call, result, output)) return result;
  // markLine + 1 = 9 lines are needed so that output[8] exists.
  if (!kesp2OutputHasLines(trace, output, markLine + 1)) {
    result.status = statusFailure;
    return result;
  }
  const String& line = output[markLine];
  // The length test keeps charAt in range: a line of exactly 33 characters has no column 33 and
  // counts as not installed.
  if (line.length() > markColumn && line.charAt(markColumn) == u'I') {
    result.status = statusSuccess;
  } else {
    trace.setLevel(Trace::levelError) << "cannot find global name in the output\n";
    result.status = statusFailure;
  }
  return result;
}
