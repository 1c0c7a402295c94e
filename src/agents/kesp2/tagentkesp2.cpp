// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tagentkesp2.h"

#include "commands/agentanswer.h"
#include "rado/trace.h"

namespace {

// Defaults stay in force until a setting replaces them; rexecParameters starts empty, so a call
// then begins with "E".
struct Kesp2State {
  String toolName{"qdx.exe"};
  String rexecProgram{"qdxrexec.exe"};
  String rexecParameters;
  String proxyProgram{"qdxproxy.exe"};
};

// Built on first use, so the settings table can call the setters whatever the order of static
// construction.
Kesp2State& state() {
  static Kesp2State s;
  return s;
}

}  // namespace

void TAgentKesp2::setToolName(const String& name) { state().toolName = name; }
void TAgentKesp2::setRexecProgram(const String& program) { state().rexecProgram = program; }
// Example: "  -x 1  " is stored as "-x 1 ", so getToolPrefix can append to it directly; "   " is
// stored empty.
void TAgentKesp2::setRexecParameters(const String& parameters) {
  String value(parameters);
  value.trim();
  // Blanks alone are no parameters; the arguments then begin with "E".
  if (value.length() > 0) value.append(u' ');
  state().rexecParameters = value;
}
void TAgentKesp2::setProxyProgram(const String& program) { state().proxyProgram = program; }

String TAgentKesp2::getToolName() { return state().toolName; }
String TAgentKesp2::getRexecProgram() { return state().rexecProgram; }
String TAgentKesp2::getRexecParameters() { return state().rexecParameters; }
String TAgentKesp2::getProxyProgram() { return state().proxyProgram; }

String TAgentKesp2::getToolPrefix() {
  String prefix(state().rexecParameters);
  return prefix.append(u"E qdx.exe ");
}

// With parameters "-x 1 " the call is rexecProgram, the written text "-x 1" and "E"; with none,
// just rexecProgram and "E".
ArgumentVector TAgentKesp2::remoteRunCall() {
  ArgumentVector call(state().rexecProgram);
  String parameters(state().rexecParameters);
  // trim works on the copy, dropping the blank the setter appended, and its result is what gets
  // tested for length.
  if (parameters.trim().length() > 0) call.addWritten(parameters);
  call.add(String(u"E"));
  return call;
}

ArgumentVector TAgentKesp2::toolCall() {
  ArgumentVector call = remoteRunCall();
  // The literal qdx.exe is added, never the stored toolName.
  call.add(String(u"qdx.exe"));
  return call;
}

ArgumentVector TAgentKesp2::asynchCall() {
  ArgumentVector call = remoteRunCall();
  call.addProgram(state().proxyProgram).add(String(u"ADD"));
  return call;
}

TCommandResult TAgentKesp2::execAsynchRequest(const ArgumentVector& call) {
  Trace trace("TAgentKesp2::execAsynchRequest");
  TCommandResult result;

  result.submitted = 1;
  CSynchProcess proxy(call);
  result.returnCode = proxy.execApp();
  // Set to statusError before the check, so the early return below carries it; only exit code 0
  // reaches the answer.
  result.status = statusError;
  if (result.returnCode != 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed with return code " << result.returnCode << "\n";
    return result;
  }

  const AgentAnswer answer = readAgentAnswer(proxy.getOutput());
  result.serverName = answer.server;
  result.sequenceNumber = answer.sequenceNumber;
  trace << "execution successful, server is " << result.serverName << ", sequence number is "
        << result.sequenceNumber << "\n";
  result.status = statusSuccess;
  return result;
}
