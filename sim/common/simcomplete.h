// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMCOMPLETE_H
#define ZEB_SIM_COMMON_SIMCOMPLETE_H

#include <functional>
#include <string>
#include <vector>

#include "common/simqueue.h"
#include "common/simstate.h"

namespace sim {

// Completion code of a request that went well.
constexpr int codeSuccess = 513;
// Completion code of a request whose object the agent does not know.
constexpr int codeUnknownObject = 514;

// What a simulator adds to the shared completion.
struct Agent {
  // The code a request completes with when neither the control command nor
  // the file "failcodes" gives one.
  std::function<int(const State&, const Request&)> outcome;
  // What a successful request does to the state; called under the lock.
  std::function<void(const State&, const Request&)> applySuccess;
};

// Opens the state for a run of a tool. The detached completer ("simctl
// await") only finds an existing one: it must not make a directory again
// that its test has removed meanwhile. Reports a failure on standard error.
bool openState(State& state, int argc, char** argv);

// Queues the request under the next sequence number (caller holds the lock).
long queueRequest(const State& state, Request& request);

// True when the state asks for automatic completion ("mode=auto" or
// "mode=eager").
bool automaticMode(const State& state);

// True in a termination run started by this agent (its credentials variable
// says "lenient"): the run carries the credentials in its environment only.
bool lenientCredentials(const State& state);

// Starts a fully detached process (os::startDetached: no standard stream,
// nothing else of the tool's) that completes the request: in mode
// "auto" once the process that ran the tool has ended; in mode "eager" at
// once, and the tool then waits until that termination procedure has ended
// (at most "eager_hold_ms", default 1000) before it answers.
void startAutoCompletion(const State& state, long sequence);

// The control command "simctl": path, queue, mode, set, complete, and the
// internal "await" of the detached completer. Returns the exit status.
int runControl(const State& state, const Agent& agent, const std::vector<std::string>& args);

}  // namespace sim

#endif
