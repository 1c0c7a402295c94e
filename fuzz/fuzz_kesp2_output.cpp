// SPDX-License-Identifier: Apache-2.0
// Output of the Kesp2 agent's tools, as each Kesp2 command reads it.
#include "agentoutput.h"

namespace {

const char* const commandWords[] = {"lscm", "ls..", "bld.", "send", "retr", "inst",
                                    "exec", "ucat", "cat.", "rtrf", "rrun", nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::runAgentCommand(u'K', commandWords, data, size);
  return 0;
}
