#ifndef AGENTS_VARNU_TVARNUCOMMANDSUPPORT_H
#define AGENTS_VARNU_TVARNUCOMMANDSUPPORT_H

#include "commands/tcmdline.h"
#include "commands/tcommand.h"
#include "rado/jarray.h"
#include "rado/jstring.h"
#include "rado/trace.h"

// Helpers shared by the Varnu command classes.
namespace varnu {

// Argument n, counted from 1, as it goes onto the tool's command line:
// double-quoted when it holds a blank, empty when there is no such argument.
String argument(const TCmdLine& cmdLine, int n);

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
