// Writes every entry of its environment as "[NAME=value]" on a line.
#include <cstdio>

extern char** environ;

int main() {
  for (char** e = environ; *e != nullptr; ++e) std::printf("[%s]\r\n", *e);
  return 0;
}
