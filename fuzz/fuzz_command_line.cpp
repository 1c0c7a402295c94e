// SPDX-License-Identifier: Apache-2.0
// A Windows command line: what a split gives, joined again and split again,
// is the same; and an argument vector (0x00 bytes separate its texts) that
// can be written as a command line comes back whole from the split.
#include <string>
#include <vector>

#include "commands/windowscommandline.h"
#include "fuzzsupport.h"

using windowscommandline::joinCommandLine;
using windowscommandline::splitCommandLine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzz::bytes(data, size);

  std::string line(input.c_str());
  std::vector<std::string> split = splitCommandLine(line);
  std::string rejoined;
  if (joinCommandLine(split, &rejoined)) {
    FUZZ_CHECK(splitCommandLine(rejoined) == split);
  } else {
    // Only a program name with a quote in it cannot be written again.
    FUZZ_CHECK(!split.empty() && split[0].find('"') != std::string::npos);
  }

  std::vector<std::string> args = fuzz::pieces(input, '\0');
  std::string joined;
  if (joinCommandLine(args, &joined)) {
    FUZZ_CHECK(splitCommandLine(joined) == args);
  } else {
    FUZZ_CHECK(args[0].find('"') != std::string::npos);
  }
  return 0;
}
