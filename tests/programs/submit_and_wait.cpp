// SPDX-License-Identifier: Apache-2.0
// Test child standing in for a ZEB run that submits a request: runs the
// program given after the release file with its standard output on a pipe,
// reads that pipe to its end and copies it to its own standard output, waits
// for the program, then waits until the release file exists (at most a
// minute) and exits with the program's exit status. A process that the
// program left holding the pipe would keep it from ever copying the output.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: submit_and_wait RELEASE_FILE PROGRAM [ARGUMENTS]\n");
    return 2;
  }
  int fds[2];
  if (::pipe(fds) != 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (failed != 0) return 127;
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  struct stat info;
  for (int i = 0; i < 6000 && ::stat(argv[1], &info) != 0; ++i) ::usleep(10000);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
