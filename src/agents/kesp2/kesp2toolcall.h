// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_KESP2TOOLCALL_H
#define AGENTS_KESP2_KESP2TOOLCALL_H

#include "commands/csynchprocess.h"
#include "commands/tcommand.h"
#include "rado/jarray.h"
#include "rado/jstring.h"

class Trace;

// Runs a command of the catalogue tool (a TAgentKesp2::toolCall with "list
// ...", "build ...") through the remote-execution program and traces on the caller's scope. Sets the
// result's returnCode. Returns true when the tool exited with 0: output then
// holds its lines and the caller decides the status from them. Otherwise the
// status is set already: statusError when the tool could not be started,
// statusFailure for an exit code above 0.
bool runKesp2ToolCommand(Trace& trace, const ArgumentVector& call, TCommandResult& result, StringArray& output);

// Hands the request (a TAgentKesp2::asynchCall with its arguments) to the agent (TAgentKesp2::execAsynchRequest)
// and traces on the caller's scope: statusSuccess with the server and the sequence number when the proxy program
// exited with 0, statusError otherwise.
TCommandResult submitKesp2Request(Trace& trace, const ArgumentVector& call);

// The fewest lines a listing must have; traced as too short otherwise.
bool kesp2OutputHasLines(Trace& trace, const StringArray& output, int minimum);

// Adds the request's arguments from first on (ArgumentVector::addRequestArgument).
void addKesp2RequestArguments(ArgumentVector& call, const TCmdLine& args, int first);

#endif
