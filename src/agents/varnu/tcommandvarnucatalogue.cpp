#include "agents/varnu/tcommandvarnucatalogue.h"

#include "agents/varnu/tagentvarnu.h"
#include "agents/varnu/tvarnucommandsupport.h"
#include "agents/varnu/tvarnutargetlist.h"
#include "prep/tprofile.h"

using varnu::argument;
using varnu::finished;

namespace {

// The tool lists fewer lines than this only when it found nothing.
const int minListLines = 5;

const char16_t globalNamePrefix[] = u"global file name:";

// "<word> <argument 1>", then " -w <argument 2>" when there is one.
String objectOnTarget(const char* word, const TCmdLine& cmdLine) {
  String text(word);
  text.append(u" ").append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1) {
    text.append(u" -w ").append(argument(cmdLine, 2));
  }
  return text;
}

// Runs the tool; a tool that could not be started is traced here.
int run(Trace& trace, const String& commandText, StringArray& output) {
  int exitCode = TAgentVarnu::runTool(commandText, output);
  if (exitCode < 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed\n";
  }
  return exitCode;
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

// Synchronous commands whose exit code alone decides: any code of a tool
// that ran is success.
TCommandResult runUnchecked(Trace& trace, const String& commandText) {
  StringArray output;
  int exitCode = run(trace, commandText, output);
  return finished(exitCode < 0 ? statusError : statusSuccess, exitCode);
}

}  // namespace

TCommandResult TCommandVarnuLs::doExecute() {
  Trace trace("TCommandVarnuLs::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text = objectOnTarget("ls", cmdLine);
  TAgentVarnu::addCredentials(text);

  StringArray output;
  int exitCode = run(trace, text, output);
  if (exitCode < 0) return finished(statusError, exitCode);
  if (exitCode > 0) return finished(statusFailure, exitCode);

  varnu::traceOutput(trace, output);
  if (tooShort(trace, output)) return finished(statusFailure, exitCode);
  String object = lowerCased(argument(cmdLine, 1));
  for (int i = 0; i < output.length(); ++i) {
    if (isGlobalNameLine(lowerCased(output[i]), object)) {
      trace << "global name found\n";
      return finished(statusSuccess, exitCode);
    }
  }
  trace.setLevel(Trace::levelWarning) << "cannot find global name in the output\n";
  return finished(statusFailure, exitCode);
}

TCommandResult TCommandVarnuLscm::doExecute() {
  Trace trace("TCommandVarnuLscm::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text = objectOnTarget("lscm", cmdLine);
  TAgentVarnu::addCredentials(text);

  StringArray output;
  int exitCode = run(trace, text, output);
  if (exitCode < 0) return finished(statusError, exitCode);
  if (exitCode > 0) return finished(statusFailure, exitCode);

  varnu::traceOutput(trace, output);
  if (tooShort(trace, output)) return finished(statusFailure, exitCode);
  String object = lowerCased(argument(cmdLine, 1));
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
  if (nameFound && installed) return finished(statusSuccess, exitCode);
  trace.setLevel(Trace::levelError) << "cannot find global name in the output\n";
  return finished(statusFailure, exitCode);
}

TCommandResult TCommandVarnuBld::doExecute() {
  Trace trace("TCommandVarnuBld::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("bld ");
  text.append(argument(cmdLine, 1));
  TAgentVarnu::addCredentials(text);

  StringArray output;
  int exitCode = run(trace, text, output);
  if (exitCode < 0) return finished(statusError, exitCode);
  if (exitCode > 0) return finished(statusFailure, exitCode);

  // A successful build prints at most its one confirmation line.
  varnu::traceOutput(trace, output);
  if (output.length() >= 2) {
    trace.setLevel(Trace::levelError) << "output is too long\n";
    return finished(statusFailure, exitCode);
  }
  return finished(statusSuccess, exitCode);
}

TCommandResult TCommandVarnuDelCm::doExecute() {
  Trace trace("TCommandVarnuDelCm::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text = objectOnTarget("delcm", cmdLine);
  TAgentVarnu::addCredentials(text);
  return runUnchecked(trace, text);
}

TCommandResult TCommandVarnuUncat::doExecute() {
  Trace trace("TCommandVarnuUncat::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("uncat ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1 && argument(cmdLine, 2) == String("force")) {
    text.append(u" -d -f");
  }
  TAgentVarnu::addCredentials(text);
  return runUnchecked(trace, text);
}

TCommandResult TCommandVarnuCat::doExecute() {
  Trace trace("TCommandVarnuCat::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("cat ");
  for (int n = 1; n <= cmdLine.getArgCount(); ++n) {
    text.append(argument(cmdLine, n)).append(u" ");
  }
  TAgentVarnu::addCredentials(text);
  text.trim();
  trace << "executing agent with command line: " << TAgentVarnu::maskPassword(text) << "\n";
  return runUnchecked(trace, text);
}

TCommandResult TCommandVarnuInst::doExecute() {
  Trace trace("TCommandVarnuInst::doExecute");
  const TCmdLine& cmdLine = getCmdLine();
  String text("inst ");
  text.append(argument(cmdLine, 1));
  if (cmdLine.getArgCount() > 1 && argument(cmdLine, 2) == String("force")) {
    text.append(u" -i -f");
  }

  StringArray targets;
  String third = argument(cmdLine, 3);
  if (cmdLine.getArgCount() > 2 && third.startsWith(u"@")) {
    TProfile profile(third.substring(1));
    targets = profile.getSectionLines("Targets");
  } else if (cmdLine.getArgCount() > 2) {
    targets = StringArray(cmdLine.getArgCount() - 2);
    for (int n = 3; n <= cmdLine.getArgCount(); ++n) {
      targets[n - 3] = argument(cmdLine, n);
    }
  }

  String options = makeTargetList(targets);
  if (options.length() == 0) {
    return finished(statusError, -1);
  }
  text.append(options);
  return TAgentVarnu::execAsynchRequest(text.chars());
}

TCommandResult TCommandVarnuInst::onTerminate(const StringArray& arguments) {
  return completeAsynchRequest(arguments);
}
