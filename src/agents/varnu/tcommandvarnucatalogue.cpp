// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tcommandvarnucatalogue.h"

#include "agents/varnu/tagentvarnu.h"
#include "agents/varnu/tvarnucommandsupport.h"
#include "agents/varnu/tvarnutargetlist.h"
#include "prep/tprofile.h"

using varnu::finished;
using varnu::objectOnTarget;

namespace {

// The tool lists fewer lines than this only when it found nothing.
const int minListLines = 5;

const char16_t globalNamePrefix[] = u"global file name:";

// Runs the tool with the credentials added. True when it exited with 0: its
// output is traced and left to the caller's check. Otherwise unclean is the
// result: statusError when the tool could not start, statusFailure else.
bool runCleanly(Trace& trace, ArgumentVector call, StringArray& output, TCommandResult& unclean) {
  TAgentVarnu::addCredentials(call);
  int exitCode = varnu::runTool(trace, call, output);
  if (exitCode != 0) {
    unclean = finished(exitCode < 0 ? statusError : statusFailure, exitCode);
    return false;
  }
  varnu::traceOutput(trace, output);
  return true;
}

bool tooShort(Trace& trace, const StringArray& output) {
  if (output.length() >= minListLines) return false;
  trace.setLevel(Trace::levelError) << "output is only " << output.length() << " line(s): too short\n";
  return true;
}

// True when the lower-cased line is the global-name line of the lower-cased
// object name (found anywhere after the line's start).
bool isGlobalNameLine(const String& lowerLine, const String& lowerObject) {
  return lowerLine.startsWith(globalNamePrefix) && lowerLine.indexOf(lowerObject) > 0;
}

String lowerCased(String text) {
  text.toLowerCase();
  return text;
}

// The catalogue command's arguments as its command line has always been
// written: each one (ArgumentVector::addRequestArgument) followed by a blank,
// so that the credentials after them show two blanks in front.
String catalogueArguments(const TCmdLine& commandLine) {
  String text;
  for (int i = 0; i < commandLine.getArgCount(); ++i) text.append(commandLine.getQuotedArg(i)).append(u" ");
  return text;
}

// Synchronous commands whose exit code alone decides: any code of a tool
// that ran is success.
TCommandResult runUnchecked(Trace& trace, const ArgumentVector& call) {
  StringArray output;
  int exitCode = varnu::runTool(trace, call, output);
  return finished(exitCode < 0 ? statusError : statusSuccess, exitCode);
}

}  // namespace

TCommandResult TCommandVarnuLs::doExecute() {
  Trace trace("TCommandVarnuLs::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  StringArray output;
  TCommandResult unclean;
  if (!runCleanly(trace, objectOnTarget("ls", commandLine), output, unclean)) return unclean;
  if (tooShort(trace, output)) return finished(statusFailure, 0);
  String object = lowerCased(commandLine.getQuotedArg(0));
  for (int i = 0; i < output.length(); ++i) {
    if (isGlobalNameLine(lowerCased(output[i]), object)) {
      trace << "global name found\n";
      return finished(statusSuccess, 0);
    }
  }
  trace.setLevel(Trace::levelWarning) << "cannot find global name in the output\n";
  return finished(statusFailure, 0);
}

TCommandResult TCommandVarnuLscm::doExecute() {
  Trace trace("TCommandVarnuLscm::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  StringArray output;
  TCommandResult unclean;
  if (!runCleanly(trace, objectOnTarget("lscm", commandLine), output, unclean)) return unclean;
  if (tooShort(trace, output)) return finished(statusFailure, 0);
  String object = lowerCased(commandLine.getQuotedArg(0));
  bool nameFound = false;
  bool installed = false;
  // The status line that follows the entry's name tells whether it is
  // installed; the first status line ends the scan.
  for (int i = 0; i < output.length() && !installed; ++i) {
    String line = lowerCased(output[i]);
    if (isGlobalNameLine(line, object)) {
      trace << "global name found\n";
      nameFound = true;
    } else if (line.indexOf(String("status:")) > 0 && line.indexOf(String("installed")) > 0) {
      installed = true;
    }
  }
  if (nameFound && installed) return finished(statusSuccess, 0);
  trace.setLevel(Trace::levelError) << "cannot find global name in the output\n";
  return finished(statusFailure, 0);
}

TCommandResult TCommandVarnuBld::doExecute() {
  Trace trace("TCommandVarnuBld::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("bld")).addRequestArgument(commandLine, 0);
  StringArray output;
  TCommandResult unclean;
  if (!runCleanly(trace, call, output, unclean)) return unclean;

  // A successful build prints at most its one confirmation line.
  if (output.length() >= 2) {
    trace.setLevel(Trace::levelError) << "output is too long\n";
    return finished(statusFailure, 0);
  }
  return finished(statusSuccess, 0);
}

TCommandResult TCommandVarnuDelCm::doExecute() {
  Trace trace("TCommandVarnuDelCm::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = objectOnTarget("delcm", commandLine);
  TAgentVarnu::addCredentials(call);
  return runUnchecked(trace, call);
}

TCommandResult TCommandVarnuUncat::doExecute() {
  Trace trace("TCommandVarnuUncat::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("uncat")).addRequestArgument(commandLine, 0);
  if (commandLine.getArgCount() > 1 && commandLine.getQuotedArg(1) == String("force")) {
    call.add(String("-d")).add(String("-f"));
  }
  TAgentVarnu::addCredentials(call);
  return runUnchecked(trace, call);
}

TCommandResult TCommandVarnuCat::doExecute() {
  Trace trace("TCommandVarnuCat::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("cat")).addWritten(catalogueArguments(commandLine));
  TAgentVarnu::addCredentials(call);
  String shown(call.shownArguments());
  trace << "executing agent with command line: " << TAgentVarnu::maskPassword(shown.trim()) << "\n";
  return runUnchecked(trace, call);
}

TCommandResult TCommandVarnuInst::doExecute() {
  Trace trace("TCommandVarnuInst::doExecute");
  const TCmdLine& commandLine = getCmdLine();
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("inst")).addRequestArgument(commandLine, 0);
  if (commandLine.getArgCount() > 1 && commandLine.getQuotedArg(1) == String("force")) {
    call.add(String("-i")).add(String("-f"));
  }

  StringArray targets;
  String third = commandLine.getQuotedArg(2);
  if (commandLine.getArgCount() > 2 && third.startsWith(u"@")) {
    TProfile profile(third.substring(1));
    // A list that cannot be read whole gives no target, and the request fails.
    if (!profile.wasRead()) trace.setLevel(Trace::levelError) << profile.whyUnread("target list").c_str() << "\n";
    targets = profile.getSectionLines("Targets");
  } else if (commandLine.getArgCount() > 2) {
    targets = StringArray(commandLine.getArgCount() - 2);
    for (int i = 2; i < commandLine.getArgCount(); ++i) {
      targets[i - 2] = commandLine.getQuotedArg(i);
    }
  }

  String options = makeTargetList(targets);
  if (options.length() == 0) {
    return finished(statusError, -1);
  }
  // The options are written text: a target from the request or its list
  // file goes to the tool as a request's argument does.
  call.addWritten(options.trim());
  return TAgentVarnu::execAsynchRequest(call);
}
