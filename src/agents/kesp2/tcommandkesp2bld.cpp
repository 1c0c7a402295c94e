// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tcommandkesp2bld.h"

#include "agents/kesp2/kesp2toolcall.h"
#include "agents/kesp2/tagentkesp2.h"
#include "rado/trace.h"

namespace {

// The name under which the tool files the package: the last path element of
// the package path (either platform's separator), cut before its first "."
// and followed by ".chf". Worked out on the argument as given and quoted
// afterwards when it holds a blank, so that a quoted path cannot leave a
// stray double quote inside the name.
String fileSystemName(const String& packagePath) {
  int slash = packagePath.lastIndexOf(u'/');
  int backslash = packagePath.lastIndexOf(u'\\');
  int cut = (slash > backslash ? slash : backslash) + 1;
  String name = packagePath.substring(cut);
  int dot = name.indexOf(u'.');
  if (dot >= 0) name = name.substring(0, dot - 1);
  name.append(u".chf");
  if (name.indexOf(u' ') >= 0) {
    name.insert(0, u"\"");
    name.append(u'"');
  }
  return name;
}

}  // namespace

TCommandResult TCommandKesp2Bld::doExecute() {
  Trace trace("TCommandKesp2Bld::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  ArgumentVector call = TAgentKesp2::toolCall();
  call.add(String(u"build")).addRequestArgument(args, 0);
  // Written text, the name in double quotes when it holds a blank, as a
  // request's argument is.
  String fileSystem(u"fs:");
  fileSystem.append(args.getArgCount() >= 3 ? args.getQuotedArg(2) : fileSystemName(args.getArg(0)));
  call.addWritten(fileSystem);
  if (args.getArgCount() > 1) call.addWritten(String(u"/s:").append(args.getQuotedArg(1)));

  StringArray output;
  if (!runKesp2ToolCommand(trace, call, result, output)) return result;
  // A tool that reports nothing has nothing to complain about.
  if (output.length() > 0 && output[0].startsWith(u"QVR")) {
    trace.setLevel(Trace::levelError) << "agent returned an error\n";
    result.status = statusFailure;
  } else {
    result.status = statusSuccess;
  }
  return result;
}
