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

// Deletes never fail a request: the exit code is only carried along.
TCommandResult runDelete(Trace& trace, const String& commandText) {
  StringArray output;
  return varnu::finished(statusSuccess, varnu::runTool(trace, commandText, output));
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

  String text("send ");
  text.append(commandLine.getQuotedArg(0));
  if (target.length() > 0) text.append(u" ").append(commandLine.getQuotedArg(2));
  if (source.length() > 0) text.append(u" -w ").append(source);
  if (isForce(commandLine)) text.append(u" -o");
  return TAgentVarnu::execAsynchRequest(text.chars());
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
  String text("sendf ");
  text.append(commandLine.getQuotedArg(0));
  if (target.length() > 0) text.append(u" ").append(commandLine.getQuotedArg(2));
  if (isForce(commandLine)) text.append(u" -o ");
  if (commandLine.getArgCount() > 4) {
    // Keeps argument 3 a word of its own after the target.
    if (!isForce(commandLine)) text.append(u" ");
    text.append(commandLine.getQuotedArg(3)).append(u" ").append(commandLine.getQuotedArg(4));
  }
  return TAgentVarnu::execAsynchRequest(text.chars());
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
  String text("rtrv ");
  text.append(commandLine.getQuotedArg(0));
  if (commandLine.getArgCount() > 1) text.append(u" ").append(commandLine.getQuotedArg(1));
  if (commandLine.getArgCount() > 2) text.append(u" -w ").append(commandLine.getQuotedArg(2));
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuRetrFile::doExecute() {
  Trace trace("TCommandVarnuRetrFile::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  String text("rtrvf ");
  text.append(commandLine.getQuotedArg(0));
  if (commandLine.getArgCount() > 1) text.append(u" ").append(commandLine.getQuotedArg(1));
  if (commandLine.getArgCount() > 2) {
    text.append(u" -y ").append(commandLine.getQuotedArg(2));
    // The retrieved file replaces the local one. Usually there is none; one
    // that stays is the agent's to replace, and its failure says so.
    const File local(commandLine.getArg(2));
    const platform::Result removed = local.deleteFile();
    if (!removed && local.exists()) {
      trace.setLevel(Trace::levelError)
          << "cannot remove the local file '" << local.getPath() << "': " << removed.text().c_str() << "\n";
    }
  }
  if (commandLine.getArgCount() > 3 && commandLine.getQuotedArg(3) == String("asc")) text.append(u" -tx");
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuExec::doExecute() {
  Trace trace("TCommandVarnuExec::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  String text("exec ");
  text.append(commandLine.getQuotedArg(0));
  if (commandLine.getArgCount() > 1) text.append(u" -w ").append(commandLine.getQuotedArg(1));
  if (commandLine.getArgCount() > 2) {
    // The program's arguments travel as one quoted option value.
    text.append(u" -a \"");
    for (int i = 2; i < commandLine.getArgCount(); ++i) {
      if (i > 2) text.append(u" ");
      text.append(commandLine.getQuotedArg(i));
    }
    text.append(u"\"");
  }
  return TAgentVarnu::execAsynchRequest(text.chars());
}
