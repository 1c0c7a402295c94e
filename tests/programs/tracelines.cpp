// SPDX-License-Identifier: Apache-2.0
// tracelines PATH COUNT TAG: writes COUNT lines "TAG <n> <padding>" through
// the trace into PATH, as a run of zeb writes its trace, so that tests can
// run several at once on one file.
#include <cstdlib>
#include <string>

#include "rado/jstring.h"
#include "rado/trace.h"

int main(int argc, char** argv) {
  if (argc < 4) return 100;
  Trace::setTracePath(String(argv[1]));
  (void)Trace::setTraceThreshold(1);
  const std::string padding(150, '.');
  const int count = std::atoi(argv[2]);
  Trace trace("tracelines");
  for (int i = 0; i < count; ++i) trace << argv[3] << " " << i << " " << padding.c_str() << "\n";
  return 0;
}
