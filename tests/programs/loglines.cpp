// SPDX-License-Identifier: Apache-2.0
// loglines PATH COUNT TAG MAXBYTES KEEP: writes COUNT message-log lines
// "TAG <n> <padding>" into PATH, rotating it at MAXBYTES as a run of zeb
// does, so that tests can run several at once on one log.
#include <cstdlib>
#include <string>

#include "rado/jstring.h"
#include "rado/trace.h"

int main(int argc, char** argv) {
  if (argc < 6) return 100;
  Trace::setLogPath(String(argv[1]));
  Trace::setLogRotation(std::atoll(argv[4]), std::atoi(argv[5]));
  const std::string padding(150, '.');
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) logMessage("%s %d %s", argv[3], i, padding.c_str());
  return 0;
}
