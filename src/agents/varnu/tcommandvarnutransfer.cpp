// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tcommandvarnutransfer.h"

#include "agents/varnu/tagentvarnu.h"
#include "agents/varnu/tvarnucommandsupport.h"
#include "rado/jfile.h"

namespace {

bool isForce(const TCmdLine& commandLine) {
  return commandLine.getArgCount() > 1 && commandLine.getQuotedArg(1) == String("force");
}

// "#" stands for no system at all.
void dropPlaceholder(String& source) {
  if (source == String("#")) source = String();
}

void traceSourceAndTarget(Trace& trace, const String& source, const String& target) {
  trace << "Source: '" << source << "'\n";
  trace << "Target: '" << target << "'\n";
}

bool sameSystem(const String& source, const String& target) {
  return target.length() > 0 && target.equalsIgnoreCase(source);
}

// The value of exec's "-a": the program's arguments from the third on, in
// one pair of double quotes, each written as a request's argument is (in
// double quotes of its own when it holds a blank). Agents have always been
// handed what a command line's split makes of that text, where inner quotes
// close the outer ones: for the arguments "x y" and "z", the elements "x"
// and "y z"; for "a" and "b", the one element "a b".
String programArguments(const TCmdLine& commandLine) {
  String text(u"\"");
  for (int i = 2; i < commandLine.getArgCount(); ++i) {
    if (i > 2) text.append(u" ");
    text.append(commandLine.getQuotedArg(i));
  }
  return text.append(u"\"");
}

// Deletes never fail a request: the exit code is only carried along.
TCommandResult runDelete(Trace& trace, const ArgumentVector& call) {
  StringArray output;
  return varnu::finished(statusSuccess, varnu::runTool(trace, call, output));
}

}  // namespace

TCommandResult TCommandVarnuSend::doExecute() {
  Trace trace("TCommandVarnuSend::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  String source = TAgentVarnu::getServerName();
  String target;
  varnu::traceArguments(trace, commandLine);
  if (commandLine.getArgCount() > 2) target = commandLine.getQuotedArg(2);

  trace << "Source at beginning: '" << source << "'\n";
  if (commandLine.getArgCount() > 3) {
    source = commandLine.getQuotedArg(3);
    trace << "Source after argv[3]: '" << source << "'\n";
    dropPlaceholder(source);
  }
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("send")).addRequestArgument(commandLine, 0);
  if (target.length() > 0) call.addRequestArgument(commandLine, 2);
  // The source is a request's argument or the server's name as the tool
  // printed it: written text either way.
  if (source.length() > 0) call.add(String("-w")).addWritten(source);
  if (isForce(commandLine)) call.add(String("-o"));
  return TAgentVarnu::execAsynchRequest(call);
}

TCommandResult TCommandVarnuSendF::doExecute() {
  Trace trace("TCommandVarnuSendF::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  String target = TAgentVarnu::getTargetName();
  String source = TAgentVarnu::getServerName();
  traceSourceAndTarget(trace, source, target);
  varnu::traceArguments(trace, commandLine);
  if (commandLine.getArgCount() > 2) target = commandLine.getQuotedArg(2);
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  // Without a third argument this system was the target of the comparison
  // only; the tool then receives no target.
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("sendf")).addRequestArgument(commandLine, 0);
  if (target.length() > 0) call.addRequestArgument(commandLine, 2);
  // Written as one text, as this command line always was: "-o " ends in a
  // blank, which the trace shows before the next option.
  String rest;
  if (isForce(commandLine)) rest.append(u"-o ");
  if (commandLine.getArgCount() > 4) {
    rest.append(commandLine.getQuotedArg(3)).append(u" ").append(commandLine.getQuotedArg(4));
  }
  if (rest.length() > 0) call.addWritten(rest);
  return TAgentVarnu::execAsynchRequest(call);
}

TCommandResult TCommandVarnuDel::doExecute() {
  Trace trace("TCommandVarnuDel::doExecute");
  return runDelete(trace, varnu::objectOnTarget("del", getCmdLine()));
}

TCommandResult TCommandVarnuDelF::doExecute() {
  Trace trace("TCommandVarnuDelF::doExecute");
  return runDelete(trace, varnu::objectOnTarget("delf", getCmdLine()));
}

TCommandResult TCommandVarnuRetr::doExecute() {
  Trace trace("TCommandVarnuRetr::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  String target = TAgentVarnu::getTargetName();
  String source = TAgentVarnu::getServerName();
  varnu::traceArguments(trace, commandLine);
  trace << "Source at beginning: '" << source << "'\n";
  if (commandLine.getArgCount() > 1) {
    source = commandLine.getQuotedArg(1);
    trace << "Source after argv[1]: '" << source << "'\n";
    dropPlaceholder(source);
  }
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  // The source goes to the tool as given, "#" included.
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("rtrv")).addRequestArgument(commandLine, 0);
  if (commandLine.getArgCount() > 1) call.addRequestArgument(commandLine, 1);
  if (commandLine.getArgCount() > 2) call.add(String("-w")).addRequestArgument(commandLine, 2);
  return TAgentVarnu::execAsynchRequest(call);
}

TCommandResult TCommandVarnuRetrFile::doExecute() {
  Trace trace("TCommandVarnuRetrFile::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("rtrvf")).addRequestArgument(commandLine, 0);
  if (commandLine.getArgCount() > 1) call.addRequestArgument(commandLine, 1);
  if (commandLine.getArgCount() > 2) {
    call.add(String("-y")).addRequestArgument(commandLine, 2);
    // The retrieved file replaces the local one. Usually there is none; one
    // that stays is the agent's to replace, and its failure says so.
    const File local(commandLine.getArg(2));
    const platform::Result removed = local.deleteFile();
    if (!removed && local.exists()) {
      trace.setLevel(Trace::levelError)
          << "cannot remove the local file '" << local.getPath() << "': " << removed.text().c_str() << "\n";
    }
  }
  if (commandLine.getArgCount() > 3 && commandLine.getQuotedArg(3) == String("asc")) call.add(String("-tx"));
  return TAgentVarnu::execAsynchRequest(call);
}

TCommandResult TCommandVarnuExec::doExecute() {
  Trace trace("TCommandVarnuExec::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("exec")).addRequestArgument(commandLine, 0);
  if (commandLine.getArgCount() > 1) call.add(String("-w")).addRequestArgument(commandLine, 1);
  if (commandLine.getArgCount() > 2) call.add(String("-a")).addWritten(programArguments(commandLine));
  return TAgentVarnu::execAsynchRequest(call);
}
