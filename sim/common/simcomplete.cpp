// SPDX-License-Identifier: Apache-2.0
#include "common/simcomplete.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

#include "common/simplatform.h"
#include "common/simtext.h"

namespace sim {

namespace {

// Variables that belong to the run that submitted the request. The agent
// calls the termination procedure from its own environment, so a completion
// must not hand them on: the termination run takes the credentials from the
// request's data file.
const char* const runVariables[] = {"RQDATAFILE", "NUMREQ", "WYVUSER", "WYVPASS", os::callerVariable};

std::string resolveTermproc(const State& state, const std::string& name) {
  std::string program;
  if (state.lookup("termprocs", name, program) && !program.empty()) return program;
  const char* fallback = std::getenv(state.setup().termprocEnvVar.c_str());
  if (fallback != nullptr && fallback[0] != 0) return fallback;
  return SIM_DEFAULT_TERMPROC;
}

int completionCode(const State& state, const Agent& agent, const Request& request) {
  std::string text;
  long code = 0;
  if (state.lookup("failcodes", request.object, text) && parseNumber(text, code)) return static_cast<int>(code);
  return agent.outcome ? agent.outcome(state, request) : codeSuccess;
}

enum class Completion { done, notQueued, notStarted };

// Takes the request out of the queue, applies its effects and calls the
// termination procedure, waiting for it. The lock is not held while the
// procedure runs: it calls the agent's tools itself.
Completion complete(const State& state, const Agent& agent, long sequence, bool haveCode, long givenCode,
                    std::string& report) {
  Request request;
  int code = 0;
  std::string program;
  {
    State::Lock lock(state);
    if (sequence == 0) {
      std::vector<long> queued = queuedSequences(state);
      if (queued.empty()) {
        report = "no request is queued";
        return Completion::notQueued;
      }
      sequence = queued.front();
    }
    if (!loadRequest(state, sequence, request)) {
      report = "request " + std::to_string(sequence) + " is not queued";
      return Completion::notQueued;
    }
    code = haveCode ? static_cast<int>(givenCode) : completionCode(state, agent, request);
    if (code == codeSuccess && agent.applySuccess) agent.applySuccess(state, request);
    removeRequest(state, sequence);
    program = resolveTermproc(state, request.termproc);
  }

  std::vector<std::string> args{program,
                                request.server,
                                request.originator,
                                std::to_string(request.sequence),
                                request.operation.empty() ? std::string("-") : request.operation,
                                "0",
                                std::to_string(code),
                                "0"};
  // The termination run holds the credentials only in its environment (from
  // the request's data file), so the agent's tools take them from there.
  std::vector<std::string> environment{state.setup().credentialsEnvVar + "=lenient"};
  for (const std::string& entry : os::environment()) {
    bool skip = false;
    for (const char* name : runVariables) {
      size_t n = std::strlen(name);
      if (entry.compare(0, n, name) == 0 && entry.size() > n && entry[n] == '=') skip = true;
    }
    const std::string& own = state.setup().credentialsEnvVar;
    if (entry.compare(0, own.size(), own) == 0 && entry.size() > own.size() && entry[own.size()] == '=')
      skip = true;
    if (!skip) environment.push_back(entry);
  }

  // An agent that calls back twice for one request: the second call comes
  // once the first has ended.
  const int calls = state.config("duplicate") == "yes" ? 2 : 1;
  std::string outcome;
  for (int call = 0; call < calls; ++call) {
    std::string error;
    bool started = os::runAndWait(program, args, environment, outcome, error);
    std::vector<std::string> logged{std::to_string(request.sequence), std::to_string(code)};
    if (!started) {
      State::Lock lock(state);
      // Back into the queue, to be completed again; a second call that cannot
      // start only goes into the log.
      if (call == 0) saveRequest(state, request);
      logged.push_back("not started");
      logged.insert(logged.end(), args.begin(), args.end());
      state.appendLine("completions.log", joinFields(logged));
      if (call > 0) break;
      report = "cannot start termination procedure " + program + ": " + error + "; request " +
               std::to_string(request.sequence) + " stays queued";
      return Completion::notStarted;
    }
    State::Lock lock(state);
    logged.push_back(outcome);
    logged.insert(logged.end(), args.begin(), args.end());
    state.appendLine("completions.log", joinFields(logged));
  }
  report = "request " + std::to_string(request.sequence) + " completed with code " + std::to_string(code) +
           ", termination procedure " + outcome;
  return Completion::done;
}

int awaitAndComplete(const State& state, const Agent& agent, long sequence, long pid, const std::string& start) {
  long limit = 3600;
  {
    State::Lock lock(state);
    long configured = 0;
    if (parseNumber(state.config("auto_wait_seconds"), configured) && configured >= 0) limit = configured;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
  while (os::processAlive(pid, start)) {
    // The submitter never ended: leave the request queued for a manual completion.
    if (std::chrono::steady_clock::now() > deadline) return 1;
    os::sleepMilliseconds(20);
  }
  std::string report;
  return complete(state, agent, sequence, false, 0, report) == Completion::done ? 0 : 1;
}

// The tool of an eager agent answers only once the termination procedure
// for its request has ended, or after the hold time: so the procedure runs
// while the submitter still waits for the tool, before it renames its file.
void holdUntilCompleted(const State& state, long sequence, long holdMilliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMilliseconds);
  const std::string number = std::to_string(sequence);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      State::Lock lock(state);
      for (const std::string& line : state.readLines("completions.log")) {
        if (splitFields(line).front() == number) return;
      }
    }
    os::sleepMilliseconds(20);
  }
}

int usage(const State& state) {
  std::cerr << state.setup().tool
            << " simctl: usage: simctl path | queue | mode [manual|auto|eager] | set KEY VALUE"
            << " | complete [SEQUENCE] [--code CODE]\n";
  return 2;
}

}  // namespace

bool openState(State& state, int argc, char** argv) {
  bool completer = argc >= 3 && std::strcmp(argv[1], "simctl") == 0 && std::strcmp(argv[2], "await") == 0;
  std::string error;
  if (state.open(error, !completer)) return true;
  std::cerr << state.setup().tool << ": " << error << "\n";
  return false;
}

long queueRequest(const State& state, Request& request) {
  request.sequence = state.takeSequenceNumber();
  saveRequest(state, request);
  return request.sequence;
}

bool automaticMode(const State& state) {
  std::string mode = state.config("mode", "manual");
  return mode == "auto" || mode == "eager";
}

bool lenientCredentials(const State& state) {
  const char* mode = std::getenv(state.setup().credentialsEnvVar.c_str());
  return mode != nullptr && std::strcmp(mode, "lenient") == 0;
}

void startAutoCompletion(const State& state, long sequence) {
  bool eager = false;
  long holdMilliseconds = 1000;
  {
    State::Lock lock(state);
    eager = state.config("mode") == "eager";
    long configured = 0;
    if (parseNumber(state.config("eager_hold_ms"), configured) && configured >= 0) holdMilliseconds = configured;
  }
  // An eager completer does not wait for the submitter: process 0 has
  // always ended.
  long submitter = eager ? 0 : os::callerProcess();
  std::string start = eager ? std::string() : os::processStartTime(submitter);
  os::startDetached({state.setup().tool, "simctl", "await", std::to_string(sequence), std::to_string(submitter),
                     start.empty() ? std::string("0") : start},
                    state.setup().envVar, state.dir());
  if (eager) holdUntilCompleted(state, sequence, holdMilliseconds);
}

int runControl(const State& state, const Agent& agent, const std::vector<std::string>& args) {
  if (args.empty()) return usage(state);
  const std::string& verb = args[0];
  if (verb == "path" && args.size() == 1) {
    std::cout << state.dir() << "\n";
    return 0;
  }
  if (verb == "queue" && args.size() == 1) {
    State::Lock lock(state);
    for (long sequence : queuedSequences(state)) {
      Request request;
      if (loadRequest(state, sequence, request)) {
        std::cout << joinFields({std::to_string(sequence), request.operation, request.object}) << "\n";
      }
    }
    return 0;
  }
  if (verb == "mode" && args.size() <= 2) {
    State::Lock lock(state);
    if (args.size() == 1) {
      std::cout << state.config("mode", "manual") << "\n";
      return 0;
    }
    if (args[1] != "manual" && args[1] != "auto" && args[1] != "eager") return usage(state);
    return state.setConfig("mode", args[1]) ? 0 : 1;
  }
  if (verb == "set" && args.size() == 3) {
    State::Lock lock(state);
    return state.setConfig(args[1], args[2]) ? 0 : 1;
  }
  if (verb == "complete") {
    long sequence = 0;
    long code = 0;
    bool haveCode = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--code" && i + 1 < args.size() && parseNumber(args[i + 1], code)) {
        haveCode = true;
        ++i;
      } else if (sequence == 0 && parseNumber(args[i], sequence) && sequence > 0) {
      } else {
        return usage(state);
      }
    }
    std::string report;
    Completion result = complete(state, agent, sequence, haveCode, code, report);
    if (result == Completion::done) {
      std::cout << report << "\n";
      return 0;
    }
    std::cerr << state.setup().tool << " simctl: " << report << "\n";
    return result == Completion::notQueued ? 1 : 3;
  }
  if (verb == "await" && args.size() == 4) {
    long sequence = 0;
    long pid = 0;
    if (!parseNumber(args[1], sequence) || !parseNumber(args[2], pid)) return usage(state);
    return awaitAndComplete(state, agent, sequence, pid, args[3] == "0" ? std::string() : args[3]);
  }
  return usage(state);
}

}  // namespace sim
