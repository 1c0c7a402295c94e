// SPDX-License-Identifier: Apache-2.0
// A local program for the end-to-end tests. Without arguments it ends at
// once with 0. "--sleep-ms N" sleeps N milliseconds, then ends with 0.
// "--lock FILE PIDFILE" takes the request-file lock on FILE as a run of zeb
// does, then behaves as with PIDFILE alone. Given a file name, it writes its
// process id into that file and waits to be killed, or until that file is
// removed (giving up after a minute): a test that cannot signal a Windows
// process ends it so. "--tree PIDFILE" first starts a copy of itself that
// holds on PIDFILE.child, then holds on PIDFILE: a program with a child of
// its own. With HOLD_TOOL_PIDFILE set in its environment it is an agent's
// tool that never answers: whatever its arguments, it holds on that file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "rado/platform_lock.h"

int main(int argc, char** argv) {
  const char* toolPidFile = std::getenv("HOLD_TOOL_PIDFILE");
  if (toolPidFile != nullptr) {
    argc = 2;
    argv[1] = const_cast<char*>(toolPidFile);
  }
  if (argc < 2) return 0;
  if (std::strcmp(argv[1], "--tree") == 0 && argc == 3) {
    const std::string childPidFile = std::string(argv[2]) + ".child";
#ifdef _WIN32
    if (_spawnl(_P_NOWAIT, argv[0], argv[0], childPidFile.c_str(), nullptr) == -1) return 1;
#else
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      execl(argv[0], argv[0], childPidFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
#endif
    argv[1] = argv[2];
  }
  if (std::strcmp(argv[1], "--sleep-ms") == 0 && argc == 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
  }
  const char* pidFile = argv[1];
  if (std::strcmp(argv[1], "--lock") == 0) {
    if (argc != 4) return 2;
    int handle = platform::openLockHandle(argv[2], false, nullptr);
    if (handle < 0 || platform::lockExclusive(handle) != platform::lockTaken) return 1;
    pidFile = argv[3];
  }
  std::string partial = std::string(pidFile) + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
  if (std::fclose(out) != 0 || std::rename(partial.c_str(), pidFile) != 0) return 1;
  for (int i = 0; i < 600 && std::filesystem::exists(pidFile); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
