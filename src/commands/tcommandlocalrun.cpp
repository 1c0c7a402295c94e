// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommandlocalrun.h"

#include "commands/csynchprocess.h"
#include "rado/trace.h"

TCommandResult TCommandLocalRun::doExecute() {
  Trace trace("TCommandLocalRun::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  // The program gets back the arguments as split here, whatever they hold.
  String program = args.getCommandLineArg(0);
  // The arguments after the program are joined with single blanks, each quoted by
  // getCommandLineArg, so an argument x y is passed as "x y" and split back whole.
  String arguments;
  for (int i = 1; i < args.getArgCount(); ++i) {
    if (i > 1) arguments.append(u' ');
    arguments.append(args.getCommandLineArg(i));
  }
  trace << "executing local file: " << program << " " << arguments << "\n";

  CSynchProcess runner(program, arguments);
  runner.setOutputKept(false);  // nothing here reads it
  runner.setLocalProgram(true);
  int code = runner.execApp();
  trace << "exit code: " << code << "\n";
  result.returnCode = code;
  // Only a negative code means execApp could not run the program. Any positive exit code is a
  // failure of a program that did run.
  if (code < 0) {
    trace.setLevel(Trace::levelFatal) << "execution failed\n";
    result.status = statusError;
  } else if (code > 0) {
    result.status = statusFailure;
  } else {
    result.status = statusSuccess;
  }
  return result;
}
