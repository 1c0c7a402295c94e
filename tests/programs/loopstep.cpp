// SPDX-License-Identifier: Apache-2.0
// A step of a request file in tests: exits with the code given as its first
// argument. With a second argument it first appends a line to that file: the
// code and the value of NUMREQ, so tests see which steps ran and what they
// inherited.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int code = argc > 1 ? std::atoi(argv[1]) : 0;
  if (argc > 2) {
    std::FILE* record = std::fopen(argv[2], "ab");
    if (record != nullptr) {
      const char* sequence = std::getenv("NUMREQ");
      std::fprintf(record, "%d %s\n", code, sequence != nullptr ? sequence : "-");
      std::fclose(record);
    }
  }
  return code;
}
