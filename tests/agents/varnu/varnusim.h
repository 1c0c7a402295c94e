// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_AGENTS_VARNU_VARNUSIM_H
#define ZEB_TESTS_AGENTS_VARNU_VARNUSIM_H

// A fixture that runs the Varnu commands against the agent simulator `kesp`
// in a state directory of its own, with the trace and the message log in the
// test's temporary directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "agents/varnu/tagentvarnu.h"
#include "commands/tcommand.h"
#include "rado/jstring.h"
#include "rado/trace.h"
#include "sim/simtest.h"
#include "support/printers.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"

using Argv = std::vector<std::string>;

class VarnuSimTest : public ::testing::Test {
 private:
  // First made, last gone: whatever the program under test sets in the
  // process's environment goes with the test.
  ScopedEnvironment environment_;

 public:
  void SetUp() override {
    state_ = dir_.file("state");
    ::setenv("VARNU_SIM_STATE", state_.c_str(), 1);
    // The simulator falls back on these for credentials that no option gives.
    ::unsetenv("WYVUSER");
    ::unsetenv("WYVPASS");
    useTool(kesp());
    TAgentVarnu::setUser(String());
    TAgentVarnu::setPassword(String());
    TAgentVarnu::setTermProc(String("ZEB.TERM.PROC.1"));
    TAgentVarnu::forgetLearnedNames();
    oldTracePath_ = Trace::tracePath();
    oldLogPath_ = Trace::logPath();
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
    Trace::setLogPath(String(dir_.file("log.txt").c_str()));
    oldThreshold_ = Trace::setTraceThreshold(0);
  }

  void TearDown() override {
    Trace::setTraceThreshold(oldThreshold_);
    Trace::setTracePath(oldTracePath_);
    Trace::setLogPath(oldLogPath_);
    TAgentVarnu::setToolName(String("kesp"));
    TAgentVarnu::setUser(String());
    TAgentVarnu::setPassword(String());
    TAgentVarnu::forgetLearnedNames();
    ::unsetenv("VARNU_SIM_STATE");
  }

  static std::string kesp() { return simtest::simProgram("kesp"); }
  static void useTool(const std::string& program) { TAgentVarnu::setToolName(String(program.c_str())); }

  // A path where no program is, so that the tool cannot be started.
  std::string missingTool() const { return dir_.file("no-such-dir/kesp"); }

  // Sets a key of the simulator's configuration ("server", "target", "user",
  // "password", ...).
  void config(const std::string& key, const std::string& value) {
    simtest::Run r = simtest::run({kesp(), "simctl", "set", key, value});
    ASSERT_EQ(0, r.status) << r.err;
  }

  // Makes the simulator answer the sub-command with these bytes and code.
  void reply(const std::string& word, const std::string& out, int code = 0) {
    dir_.write("state/reply/" + word + ".out", out);
    dir_.write("state/reply/" + word + ".rc", std::to_string(code) + "\n");
  }

  void writeState(const std::string& file, const std::string& contents) { dir_.write("state/" + file, contents); }
  std::string readState(const std::string& file) const { return TempDir::read(state_ + "/" + file); }

  // Every call of the tool, each as the arguments it received (the tool's
  // name first).
  std::vector<Argv> calls() const { return simtest::records(state_ + "/calls.log"); }

  // The calls of one sub-command, without the tool's name.
  std::vector<Argv> callsOf(const std::string& word) const {
    std::vector<Argv> found;
    for (const Argv& call : calls()) {
      if (call.size() > 1 && call[1] == word) found.emplace_back(call.begin() + 1, call.end());
    }
    return found;
  }

  // The arguments of the last call, without the tool's name.
  Argv lastCall() const {
    std::vector<Argv> all = calls();
    if (all.empty()) return {};
    return Argv(all.back().begin() + 1, all.back().end());
  }

  std::string traceText() const { return TempDir::read(dir_.file("trace.txt")); }
  std::string logText() const { return TempDir::read(dir_.file("log.txt")); }

  // True when the trace holds the line's text with that tag and scope.
  bool traced(const std::string& tag, const std::string& scope, const std::string& text) const {
    return traceText().find(tag + " " + scope + "()  " + text) != std::string::npos;
  }

  // Runs the command made from the parameters.
  template <class C>
  TCommandResult execute(const std::string& parameters, const char* name = "cmd", int asynchronous = 0) {
    C command(String(parameters.c_str()), name, asynchronous);
    return command.doExecute();
  }

  TempDir dir_;
  std::string state_;

 private:
  String oldTracePath_;
  String oldLogPath_;
  int oldThreshold_ = 1;
};

#endif
