// SPDX-License-Identifier: Apache-2.0
// Output of the Varnu agent's tool, as each Varnu command reads it, and as
// the termination search reads a server's topology ("topo"). "rtrf"
// is left out: it deletes the local file its arguments name, and its answer
// is read as every asynchronous request's is.
#include "agentoutput.h"

namespace {

const char* const commandWords[] = {"lscm", "ls..", "bld.", "send", "sndf", "del.", "delf", "retr",
                                    "inst", "exec", "dlcm", "ucat", "cat.", "topo", nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::runAgentCommand(u'V', commandWords, data, size);
  return 0;
}
