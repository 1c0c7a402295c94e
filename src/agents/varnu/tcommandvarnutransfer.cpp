#include "agents/varnu/tcommandvarnutransfer.h"

#include "agents/varnu/tagentvarnu.h"
#include "agents/varnu/tvarnucommandsupport.h"
#include "rado/jfile.h"

using varnu::argument;

namespace {

bool isForce(const TCmdLine& cmdLine) {
  return cmdLine.getArgCount() > 1 && argument(cmdLine, 2) == String("force");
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

// Deletes never fail a request: the exit code is only carried along.
TCommandResult runDelete(Trace& trace, const String& commandText) {
  StringArray output;
  int exitCode = TAgentVarnu::runTool(commandText, output);
  if (exitCode < 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed\n";
  }
  return varnu::finished(statusSuccess, exitCode);
}

}  // namespace

TCommandResult TCommandVarnuSend::doExecute() {
  Trace trace("TCommandVarnuSend::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String source = TAgentVarnu::getServerName();
  String target;
  varnu::traceArguments(trace, cmdLine);
  if (cmdLine.getArgCount() > 2) target = argument(cmdLine, 3);

  trace << "Source at beginning: '" << source << "'\n";
  if (cmdLine.getArgCount() > 3) {
    source = argument(cmdLine, 4);
    trace << "Source after argv[3]: '" << source << "'\n";
    dropPlaceholder(source);
  }
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  String text("send ");
  text.append(argument(cmdLine, 1));
  if (target.length() > 0) text.append(u" ").append(argument(cmdLine, 3));
  if (source.length() > 0) text.append(u" -w ").append(source);
  if (isForce(cmdLine)) text.append(u" -o");
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuSend::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}

TCommandResult TCommandVarnuSendF::doExecute() {
  Trace trace("TCommandVarnuSendF::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String target = TAgentVarnu::getTargetName();
  String source = TAgentVarnu::getServerName();
  traceSourceAndTarget(trace, source, target);
  varnu::traceArguments(trace, cmdLine);
  if (cmdLine.getArgCount() > 2) target = argument(cmdLine, 3);
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  // Without a third argument this system was the target of the comparison
  // only; the tool then receives no target.
  String text("sendf ");
  text.append(argument(cmdLine, 1));
  if (target.length() > 0) text.append(u" ").append(argument(cmdLine, 3));
  if (isForce(cmdLine)) text.append(u" -o ");
  if (cmdLine.getArgCount() > 4) {
    // Keeps argument 4 a word of its own after the target.
    if (!isForce(cmdLine)) text.append(u" ");
    text.append(argument(cmdLine, 4)).append(u" ").append(argument(cmdLine, 5));
  }
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuSendF::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}

TCommandResult TCommandVarnuDel::doExecute() {
  Trace trace("TCommandVarnuDel::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("del ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) text.append(u" -w ").append(argument(cmdLine, 2));
  return runDelete(trace, text);
}

TCommandResult TCommandVarnuDelF::doExecute() {
  Trace trace("TCommandVarnuDelF::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("delf ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) text.append(u" -w ").append(argument(cmdLine, 2));
  return runDelete(trace, text);
}

TCommandResult TCommandVarnuRetr::doExecute() {
  Trace trace("TCommandVarnuRetr::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String target = TAgentVarnu::getTargetName();
  String source = TAgentVarnu::getServerName();
  varnu::traceArguments(trace, cmdLine);
  trace << "Source at beginning: '" << source << "'\n";
  if (cmdLine.getArgCount() > 1) {
    source = argument(cmdLine, 2);
    trace << "Source after argv[1]: '" << source << "'\n";
    dropPlaceholder(source);
  }
  traceSourceAndTarget(trace, source, target);
  if (sameSystem(source, target)) return varnu::skipped(trace);

  // The source goes to the tool as given, "#" included.
  String text("rtrv ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) text.append(u" ").append(argument(cmdLine, 2));
  if (cmdLine.getArgCount() > 2) text.append(u" -w ").append(argument(cmdLine, 3));
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuRetr::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}

TCommandResult TCommandVarnuRetrFile::doExecute() {
  Trace trace("TCommandVarnuRetrFile::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("rtrvf ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) text.append(u" ").append(argument(cmdLine, 2));
  if (cmdLine.getArgCount() > 2) {
    text.append(u" -y ").append(argument(cmdLine, 3));
    // The retrieved file replaces the local one.
    File(cmdLine.getArg(2)).deleteFile();
  }
  if (cmdLine.getArgCount() > 3 && argument(cmdLine, 4) == String("asc")) text.append(u" -tx");
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuRetrFile::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}

TCommandResult TCommandVarnuExec::doExecute() {
  Trace trace("TCommandVarnuExec::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("exec ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) text.append(u" -w ").append(argument(cmdLine, 2));
  if (cmdLine.getArgCount() > 2) {
    // The program's arguments travel as one quoted option value.
    text.append(u" -a \"");
    for (int n = 3; n <= cmdLine.getArgCount(); ++n) {
      if (n > 3) text.append(u" ");
      text.append(argument(cmdLine, n));
    }
    text.append(u"\"");
  }
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuExec::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}
