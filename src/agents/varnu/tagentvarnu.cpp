#include "agents/varnu/tagentvarnu.h"

namespace {

// Built on first use, so that no order of static construction matters.
struct VarnuState {
  String toolName{"kesp"};
  String termProcName{"ZEB.TERM.PROC.1"};
  String user;
  String password;
};

VarnuState& state() {
  static VarnuState s;
  return s;
}

}  // namespace

void TAgentVarnu::setUser(const String& user) { state().user = user; }
void TAgentVarnu::setPassword(const String& password) { state().password = password; }
void TAgentVarnu::setToolName(const String& name) { state().toolName = name; }
void TAgentVarnu::setTermProc(const String& name) { state().termProcName = name; }

String TAgentVarnu::getToolName() { return state().toolName; }
String TAgentVarnu::getUser() { return state().user; }
String TAgentVarnu::getPassword() { return state().password; }
String TAgentVarnu::getTermProcName() { return state().termProcName; }

String TAgentVarnu::getTopologyName(const char16_t*) { return String(); }
