// SPDX-License-Identifier: Apache-2.0
// Writes every entry of its environment as "[NAME=value]" on a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#define environ _environ
#else
extern char** environ;
#endif

// Entries that Wine's loader puts into every process it starts.
bool addedByTheLoader(const char* entry) {
#ifdef _WIN32
  return std::strncmp(entry, "WINE", 4) == 0 || std::strncmp(entry, "SystemDrive=", 12) == 0 ||
         std::strncmp(entry, "SystemRoot=", 11) == 0;
#else
  (void)entry;
  return false;
#endif
}

int main() {
  for (char** e = environ; *e != nullptr; ++e) {
    if (!addedByTheLoader(*e)) std::printf("[%s]\r\n", *e);
  }
  return 0;
}
