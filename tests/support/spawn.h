// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_SPAWN_H
#define ZEB_TESTS_SUPPORT_SPAWN_H

// Starting a built program from a test or the benchmark (POSIX): standard
// input at end of file, standard output and error where the caller says, the
// environment exactly as given. One place for it, so that every driver of
// zeb starts it the same way.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

namespace spawn {

// Where the child's standard output and error go. Output: a file opened for
// the child (appended to, or emptied first), else a descriptor of the
// caller's, else the caller's own. Errors: with the output, a descriptor of
// the caller's, or the caller's own.
struct Outputs {
  std::string outPath;
  bool emptyFirst = false;
  int outFd = -1;
  bool errorsWithOutput = false;
  int errFd = -1;
};

// Starts argv[0] (a path, not searched); its process id, or -1 with errno
// set to the reason.
inline pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const Outputs& outputs) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!outputs.outPath.empty()) {
    const int mode = O_WRONLY | O_CREAT | (outputs.emptyFirst ? O_TRUNC : O_APPEND);
    posix_spawn_file_actions_addopen(&actions, 1, outputs.outPath.c_str(), mode, 0644);
  } else if (outputs.outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputs.outFd, 1);
  }
  if (outputs.errorsWithOutput) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (outputs.errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputs.errFd, 2);
  }
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    errno = failed;
    return -1;
  }
  return pid;
}

// The wait status of the child once it has ended; with usage, its resource
// use (and that of the children it waited for).
inline int wait(pid_t pid, struct rusage* usage = nullptr) {
  int status = 0;
  while (::wait4(pid, &status, 0, usage) < 0 && errno == EINTR) {
  }
  return status;
}

// A wait status as a number: the exit status, or 128 + N after signal N.
inline int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace spawn

#endif
