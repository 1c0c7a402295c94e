// SPDX-License-Identifier: Apache-2.0
// The floor of the benchmark: starts a program COUNT times, one after the
// other, with posix_spawn and waits for each. Nothing can run the same
// programs with less work, so zeb is measured against it.
//
//   zeb_bench_floor COUNT PROGRAM

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s COUNT PROGRAM\n", argv[0]);
    return 2;
  }
  long count = std::strtol(argv[1], nullptr, 10);
  char* args[] = {argv[2], nullptr};
  for (long i = 0; i < count; ++i) {
    pid_t pid = 0;
    int failed = ::posix_spawn(&pid, argv[2], nullptr, nullptr, args, environ);
    if (failed != 0) {
      std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(failed));
      return 1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
