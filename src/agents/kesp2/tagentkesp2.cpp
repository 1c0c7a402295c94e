#include "agents/kesp2/tagentkesp2.h"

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

}  // namespace

void TAgentKesp2::setToolName(const String& name) { state().toolName = name; }
void TAgentKesp2::setRexecProgram(const String& program) { state().rexecProgram = program; }
void TAgentKesp2::setRexecParameters(const String& parameters) {
  String value(parameters);
  state().rexecParameters = value.trim().append(u' ');
}
void TAgentKesp2::setProxyProgram(const String& program) { state().proxyProgram = program; }

String TAgentKesp2::getToolName() { return state().toolName; }
String TAgentKesp2::getRexecProgram() { return state().rexecProgram; }
String TAgentKesp2::getRexecParameters() { return state().rexecParameters; }
String TAgentKesp2::getProxyProgram() { return state().proxyProgram; }
