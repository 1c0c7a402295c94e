// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tagentvarnu.h"

#include "commands/agentanswer.h"
#include "rado/trace.h"

namespace {

// Built on first use, so that no order of static construction matters.
struct VarnuState {
  // The tool's name and the termination procedure's name have defaults; user and password stay
  // empty until set, which keeps them out of every call.
  String toolName{"kesp"};
  String termProcName{"ZEB.TERM.PROC.1"};
  String user;
  String password;
  // serverName and targetName are cached once non-empty; topologyName only keeps the result of the
  // last successful lookup.
  String serverName;
  String targetName;
  String topologyName;
};

VarnuState& state() {
  static VarnuState s;
  return s;
}

// Value columns of the tool's output lines.
const int serverColumn = 20;
// serverColumn is the length of "Connected to server "; the "Target:" and address lines are all
// read from column 23.
const int addressColumn = 23;

// The text of the line from the column to its end; empty when the line is
// not that long.
String fromColumn(const String& line, int column) {
  if (line.length() <= column) return String();
  return line.substring(column);
}

String trimmed(String text) {
  text.trim();
  return text;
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

ArgumentVector TAgentVarnu::toolCall() { return ArgumentVector(state().toolName); }

void TAgentVarnu::addCredentials(ArgumentVector& call) {
  // Each option is added only when its value is non-empty, so an unset user or password adds
  // nothing.
  if (state().user.length() > 0) call.add(String("-u")).add(state().user);
  // Last, and one element however many words it has: the shown command line
  // hides the word after " -p ", which the quoting makes the whole password.
  if (state().password.length() > 0) call.add(String("-p")).add(state().password);
}

int TAgentVarnu::runTool(const ArgumentVector& call, StringArray& output) {
  CSynchProcess process(call);
  int exitCode = process.execApp();
  // Output is taken whatever the exit code; callers test the code before using it.
  output = process.getOutput();
  return exitCode;
}

String TAgentVarnu::maskPassword(const String& commandLine) {
  // The password is the last option of a Varnu call: everything after it
  // goes, whatever its quoting.
  static const String passwordOption(" -p ");
  // Example: "kesp x -u bob -p "a b"" keeps everything through "-p" and yields "kesp x -u bob
  // -p********"; the blank after "-p" goes with the password.
  const int at = commandLine.indexOf(passwordOption);
  if (at < 0) return commandLine;
  String shown = commandLine.substring(0, at + passwordOption.length() - 1);
  return shown.append("********");
}

String TAgentVarnu::getServerName() {
  VarnuState& s = state();
  // Only an empty name runs the tool, so a failed lookup is retried on the next call while a found
  // one is reused.
  if (s.serverName.length() == 0) {
    Trace trace("TAgentVarnu::getServerName");
    StringArray output;
    int exitCode = runTool(toolCall().add(String("svr")), output);
    static const char16_t prefix[] = u"Connected to server ";
    if (exitCode == 0 && output.length() > 0 && output[0].startsWith(prefix)) {
      // The name is followed by one character (a full stop) that is not part of it.
      String name = fromColumn(output[0], serverColumn);
      // Example: "Connected to server SRV1." gives "SRV1." from column 20, then "SRV1".
      if (name.length() > 0) name.removeAt(name.length() - 1);
      s.serverName = name;
      trace << "Server name: " << s.serverName << "\n";
    }
  }
  return s.serverName;
}

String TAgentVarnu::getTargetName() {
  VarnuState& s = state();
  // Cached like the server name; no credentials are added to this call.
  if (s.targetName.length() == 0) {
    Trace trace("TAgentVarnu::getTargetName");
    StringArray output;
    if (runTool(toolCall().add(String("lstg")).add(String("-l")), output) == 0) {
      for (int i = 0; i < output.length(); ++i) {
        if (output[i].startsWith(u"Target:")) {
          // There is no break: when several lines begin with "Target:", the last one wins.
          s.targetName = trimmed(fromColumn(output[i], addressColumn));
        }
      }
      trace << "Target name: " << s.targetName << "\n";
    }
  }
  return s.targetName;
}

String TAgentVarnu::getTopologyName(const char16_t* targetName) {
  Trace trace("TAgentVarnu::getTopologyName");
  // Unlike the other two names, this one is looked up on every call; the stored value is returned
  // unchanged only when the tool fails or prints nothing.
  VarnuState& s = state();
  ArgumentVector call = toolCall();
  call.add(String("lstg")).add(String("-l"));
  if (targetName != nullptr) call.add(String(targetName));
  addCredentials(call);

  StringArray output;
  if (runTool(call, output) == 0 && output.length() > 0) {
    String address;
    String domain;
    for (int i = 0; i < output.length(); ++i) {
      if (output[i].startsWith(u"Target address:")) {
        address = trimmed(fromColumn(output[i], addressColumn));
      } else if (output[i].startsWith(u"Domain address:")) {
        domain = trimmed(fromColumn(output[i], addressColumn));
      }
    }
    // The result is the domain, "_", then the address; a missing line leaves its part empty, so
    // finding neither gives "_".
    s.topologyName = domain;
    s.topologyName.append(u"_").append(address);
    trace << "Topology name: " << s.topologyName << "\n";
  }
  return s.topologyName;
}

TCommandResult TAgentVarnu::execAsynchRequest(ArgumentVector call) {
  Trace trace("TAgentVarnu::execAsynchRequest");
  TCommandResult result;

  // This may run the tool first to learn the target name, when it is not cached yet.
  String termination(getTargetName());
  termination.append(u":").append(state().termProcName);
  call.add(String("-m")).add(termination);
  // Credentials go after "-m", keeping the password as the last option, which maskPassword relies
  // on.
  addCredentials(call);

  StringArray output;
  int exitCode = runTool(call, output);
  // submitted is 1 whatever the exit code, since the tool was run.
  result.submitted = 1;
  result.returnCode = exitCode;
  if (exitCode != 0) {
    trace.setLevel(Trace::levelFatal) << "agent execution failed with return code " << exitCode << "\n";
    result.status = statusError;
    return result;
  }

  const AgentAnswer answer = readAgentAnswer(output);
  trace << "execution successful, server is " << answer.server << ", sequence number is " << answer.sequenceNumber
        << "\n";
  result.status = statusSuccess;
  result.sequenceNumber = answer.sequenceNumber;
  result.serverName = answer.server;
  return result;
}

// Emptying these makes the next getServerName or getTargetName ask the tool again; getTopologyName
// then returns empty if its lookup fails.
void TAgentVarnu::forgetLearnedNames() {
  state().serverName = String();
  state().targetName = String();
  state().topologyName = String();
}
