// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/tagentkesp2.h"

#include "rado/jinteger.h"
#include "rado/trace.h"

namespace {

struct Kesp2State {
  String toolName{"qdx.exe"};
  String rexecProgram{"qdxrexec.exe"};
  String rexecParameters;
  String proxyProgram{"qdxproxy.exe"};
};

Kesp2State& state() {
  static Kesp2State s;
  return s;
}

// The proxy program's answer carries its values from this column on, not
// after the colon.
const int answerValueColumn = 20;

// The value of an answer line, trimmed; empty when the line is too short.
String answerValue(const String& line) {
  if (line.length() <= answerValueColumn) return String();
  String value = line.substring(answerValueColumn);
  return value.trim();
}

}  // namespace

void TAgentKesp2::setToolName(const String& name) { state().toolName = name; }
void TAgentKesp2::setRexecProgram(const String& program) { state().rexecProgram = program; }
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

ArgumentVector TAgentKesp2::remoteRunCall() {
  ArgumentVector call(state().rexecProgram);
  String parameters(state().rexecParameters);
  if (parameters.trim().length() > 0) call.addWritten(parameters);
  call.add(String(u"E"));
  return call;
}

ArgumentVector TAgentKesp2::toolCall() {
  ArgumentVector call = remoteRunCall();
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
  result.status = statusError;
  if (result.returnCode != 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed with return code " << result.returnCode << "\n";
    return result;
  }

  // Lines are trimmed before the test; the last matching line wins.
  const StringArray& output = proxy.getOutput();
  for (int i = 0; i < output.length(); ++i) {
    String line(output[i]);
    line.trim();
    if (line.startsWith(u"Server:")) {
      result.serverName = answerValue(line);
    } else if (line.startsWith(u"Sequence number:")) {
      result.sequenceNumber = Integer::parseInt(answerValue(line), 10);
    }
  }
  trace << "execution successful, server is " << result.serverName << ", sequence number is "
        << result.sequenceNumber << "\n";
  result.status = statusSuccess;
  return result;
}
