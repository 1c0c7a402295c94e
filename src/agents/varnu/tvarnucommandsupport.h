// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_TVARNUCOMMANDSUPPORT_H
#define AGENTS_VARNU_TVARNUCOMMANDSUPPORT_H

#include "commands/csynchprocess.h"
#include "commands/tcmdline.h"
#include "commands/tcommand.h"
#include "rado/jarray.h"
#include "rado/jstring.h"
#include "rado/trace.h"

// Helpers shared by the Varnu command classes.
namespace varnu {

// Runs the agent's tool and returns its exit code; a tool that could not be
// started (a negative code) is traced here.
int runTool(Trace& trace, const ArgumentVector& call, StringArray& output);

// "<word> <argument 0>", then "-w <argument 1>" when there is one.
ArgumentVector objectOnTarget(const char* word, const TCmdLine& cmdLine);

// A synchronous command's result with the tool's exit code.
TCommandResult finished(int status, int exitCode);

// The result of a transfer whose source and target are the same system.
TCommandResult skipped(Trace& trace);

// "Arg count: " and one "Argv#i = '...'" line per argument.
void traceArguments(Trace& trace, const TCmdLine& cmdLine);

// The start of every output check: the line count and each line, verbose.
void traceOutput(Trace& trace, const StringArray& output);

}  // namespace varnu

#endif
