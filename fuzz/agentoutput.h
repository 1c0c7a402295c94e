// SPDX-License-Identifier: Apache-2.0
#ifndef FUZZ_AGENTOUTPUT_H
#define FUZZ_AGENTOUTPUT_H

#include <cstddef>
#include <cstdint>

// Runs one agent command on scripted tool output and checks what every
// command result must be. The input: the command word and its parameters
// ("lscm PKG1 ZEBHOST"), then for each tool call a 0x1E byte, one byte for
// the exit code ("0" to "9", "-" when the tool cannot be started, any other
// byte its own value) and the tool's output.
namespace fuzz {

void runAgentCommand(char16_t agent, const char* const* commandWords, const uint8_t* data, size_t size);

}  // namespace fuzz

#endif
