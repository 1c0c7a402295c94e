// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tvarnutargetlist.h"

#include "agents/varnu/tagentvarnu.h"
#include "rado/trace.h"

namespace {

// Beyond this many targets the options would make the command line too long
// for the agent; a group stands in for them.
const int maxTargetOptions = 16;
// Targets added by one "addgp" call.
const int targetsPerCall = 9;
// Group names "zebgrp0" to "zebgrp99" are tried.
const int maxGroupNumber = 99;

}  // namespace

int addGroup(const String& groupName, const StringArray& targets, int firstIndex) {
  Trace trace("::addGroup");
  ArgumentVector call = TAgentVarnu::toolCall();
  call.add(String("addgp")).add(groupName);
  int last = firstIndex + targetsPerCall - 1;
  if (last > targets.length() - 1) last = targets.length() - 1;
  // A target is written text, as in the install's own options.
  for (int i = firstIndex; i <= last; ++i) call.addWritten(targets[i]);
  TAgentVarnu::addCredentials(call);

  StringArray output;
  int exitCode = TAgentVarnu::runTool(call, output);
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << exitCode << Trace::endl;
  return exitCode;
}

String makeTargetList(const StringArray& targets) {
  Trace trace("::makeTargetList");
  String options;
  if (targets.length() == 0) {
    trace.setLevel(Trace::levelError) << "array of targets is empty\n";
    return options;
  }

  if (targets.length() <= maxTargetOptions) {
    for (int i = 0; i < targets.length(); ++i) {
      options.append(u" -w ").append(targets[i]);
    }
    return options;
  }

  // A name already in use makes the first "addgp" fail; try the next one.
  String groupName;
  for (int n = 0; n <= maxGroupNumber && groupName.length() == 0; ++n) {
    String name("zebgrp");
    name.append(String::valueOf(n));
    if (addGroup(name, targets, 0) == 0) groupName = name;
  }
  if (groupName.length() == 0) {
    trace.setLevel(Trace::levelFatal) << "too many errors, cannot create group\n";
    return options;
  }

  // A slice that the agent refuses leaves the group short of those targets;
  // the install goes on with the rest, and the trace tells.
  for (int i = targetsPerCall; i < targets.length(); i += targetsPerCall) {
    if (addGroup(groupName, targets, i) != 0) {
      trace.setLevel(Trace::levelWarning) << "cannot add targets from #" << i << " to group " << groupName << "\n";
    }
  }
  options.append(u" -w ").append(groupName);
  return options;
}
