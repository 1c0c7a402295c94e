// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_AGENTS_KESP2_KESP2FIXTURE_H
#define ZEB_TESTS_AGENTS_KESP2_KESP2FIXTURE_H

// Runs Kesp2 commands against the agent's simulated tools, with the
// simulator's state and the trace in a fresh directory per test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "agents/kesp2/tagentkesp2.h"
#include "commands/tcommand.h"
#include "rado/trace.h"
#include "sim/simtest.h"
#include "support/printers.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"

class Kesp2CommandTest : public ::testing::Test {
 protected:
  // First made, last gone: whatever the program under test sets in the
  // process's environment goes with the test.
  ScopedEnvironment environment_;

  using Args = std::vector<std::string>;

  void SetUp() override {
    ::setenv("KESP2_SIM_STATE", state().c_str(), 1);
    TAgentKesp2::setRexecProgram(String(simtest::simProgram("qdxrexec.exe").c_str()));
    TAgentKesp2::setRexecParameters(String());
    TAgentKesp2::setProxyProgram(String("qdxproxy.exe"));
    Trace::setTracePath(String(dir.file("trace.txt").c_str()));
    Trace::setLogPath(String(dir.file("log.txt").c_str()));
    savedThreshold = Trace::setTraceThreshold(0);
  }

  void TearDown() override {
    ::unsetenv("KESP2_SIM_STATE");
    TAgentKesp2::setRexecProgram(String("qdxrexec.exe"));
    TAgentKesp2::setRexecParameters(String());
    TAgentKesp2::setProxyProgram(String("qdxproxy.exe"));
    Trace::setTraceThreshold(savedThreshold);
    Trace::setTracePath(String());
    Trace::setLogPath(String());
  }

  std::string state() const { return dir.file("state"); }

  // The answer the simulated tool gives to one of its commands ("list",
  // "build", "ADD") in place of its own: the text as it is, and the exit code.
  void cannedReply(const std::string& command, const std::string& output, int code = 0) const {
    dir.write("state/reply/" + command + ".out", output);
    dir.write("state/reply/" + command + ".rc", std::to_string(code) + "\n");
  }

  // Every call of the simulated tools: the tool's name, then its arguments.
  std::vector<Args> calls() const { return simtest::records(dir.file("state/calls.log")); }

  // The calls of one tool, without the tool's name.
  std::vector<Args> callsOf(const std::string& tool) const {
    std::vector<Args> result;
    for (const Args& call : calls()) {
      if (!call.empty() && call[0] == tool) result.emplace_back(call.begin() + 1, call.end());
    }
    return result;
  }

  // True when the trace holds a line of the scope at the level tag ("[E]")
  // whose text is exactly the given one.
  bool traced(const std::string& tag, const std::string& scope, const std::string& text) const {
    std::string wanted = tag + " " + scope + "()  " + text;
    for (const std::string& line : simtest::lines(TempDir::read(dir.file("trace.txt")))) {
      std::string body = line;
      if (!body.empty() && body.back() == '\r') body.pop_back();
      if (body.size() >= wanted.size() && body.compare(body.size() - wanted.size(), wanted.size(), wanted) == 0) {
        return true;
      }
    }
    return false;
  }

  TempDir dir;
  int savedThreshold = 1;
};

// Makes the command from its parameter text and runs it.
template <class Command>
TCommandResult execute(const char* parameters, const char* name = "cmd", int asynchronous = 0) {
  Command command{String(parameters), name, asynchronous};
  return command.doExecute();
}

// Text lines as the Kesp2 tools print them, each ended by CR LF.
inline std::string toolLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

#endif
