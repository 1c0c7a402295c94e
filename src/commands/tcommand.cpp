// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommand.h"

#include "rado/jinteger.h"
#include "rado/trace.h"

namespace {

// The agents' completion code of a request that ended well.
const int agentSuccessCode = 513;

}  // namespace

// returnCode -1 and statusUnset stay when no program ran and nothing set a result.
TCommandResult::TCommandResult() : submitted(0), returnCode(-1), status(statusUnset), sequenceNumber(0) {}

TCommand::TCommand(const String& parameters, const char* commandName, int asynchronousFlag)
    : asynchronous(asynchronousFlag), name(commandName), cmdLine(parameters) {}

TCommand::~TCommand() = default;

TCommandResult TCommand::onTerminate(const StringArray& /*arguments*/) {
  Trace trace("TCommand::onTerminate");
  // Either branch is a fault in how the command was set up, so it is traced at fatal level.
  trace.setLevel(Trace::levelFatal);
  if (asynchronous == 1) {
    trace << "Termination procedure must be overridden for command: " << name << "\n";
  } else {
    trace << "Termination procedure called on synchronous command: " << name << "\n";
  }
  TCommandResult result;
  result.status = statusError;
  return result;
}

String TCommand::getName() const {
  // For example, "cmd.lcpy" gives "lcpy", and a name without a dot is returned whole.
  int dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.substring(dot + 1);
}

TCommandResult completeAsynchRequest(const StringArray& arguments) {
  TCommandResult result;
  result.submitted = 1;
  result.status = statusFailure;
  // With seven or fewer elements the defaults stay: no server, sequence number 0 and returnCode
  // -1, with statusFailure.
  if (arguments.length() > 6) {
    result.serverName = arguments[1];
    result.sequenceNumber = Integer::parseInt(arguments[3], 10);
    result.returnCode = Integer::parseInt(arguments[6], 10);
    // Any completion code other than 513 leaves statusFailure, even though the agent did complete
    // the request.
    if (result.returnCode == agentSuccessCode) result.status = statusSuccess;
  }
  return result;
}

TCommandResult TAsynchAgentCommand::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}
