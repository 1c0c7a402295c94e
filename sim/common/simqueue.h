// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMQUEUE_H
#define ZEB_SIM_COMMON_SIMQUEUE_H

#include <string>
#include <vector>

#include "common/simstate.h"

namespace sim {

// One asynchronous request waiting in the agent's queue: file
// "queue/<sequence number>", one "key=value" a line.
struct Request {
  long sequence = 0;
  std::string operation;   // sub-command or request word ("inst", "install" ...)
  std::string object;      // what the operation works on
  std::string server;      // the server that took the request
  std::string originator;  // second argument of the termination call
  std::string termproc;    // name of the termination procedure to call
  long submitter = 0;      // process that ran the tool
  std::vector<std::string> targets;
  std::string localFile;               // file a retrieval writes
  std::vector<std::string> arguments;  // the tool's arguments as received
};

bool saveRequest(const State& state, const Request& request);
bool loadRequest(const State& state, long sequence, Request& request);
bool removeRequest(const State& state, long sequence);
// Sequence numbers of the queued requests, lowest first.
std::vector<long> queuedSequences(const State& state);

}  // namespace sim

#endif
