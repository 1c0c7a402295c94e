// SPDX-License-Identifier: Apache-2.0
// exitwith CODE [TEXT]: writes TEXT to standard output, with \r, \n, \t and
// \\ turned into the characters they name, then exits with CODE. A negative
// CODE -N ends the program with signal N instead.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  int code = std::atoi(argv[1]);
  if (argc > 2) {
    std::string out;
    for (const char* p = argv[2]; *p != 0; ++p) {
      if (*p == '\\' && p[1] != 0) {
        ++p;
        out.push_back(*p == 'r' ? '\r' : *p == 'n' ? '\n' : *p == 't' ? '\t' : *p);
      } else {
        out.push_back(*p);
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::fflush(stdout);
  if (code < 0) {
    std::signal(-code, SIG_DFL);
    std::raise(-code);
  }
  return code;
}
