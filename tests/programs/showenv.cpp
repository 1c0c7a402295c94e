// Writes every entry of its environment as "[NAME=value]" on a line.
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define environ _environ
#else
extern char** environ;
#endif

int main() {
  for (char** e = environ; *e != nullptr; ++e) std::printf("[%s]\r\n", *e);
  return 0;
}
