// SPDX-License-Identifier: Apache-2.0
#include "common/simplatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/simtext.h"

extern char** environ;

namespace sim::os {

namespace {

// Field 3 (state) and field 22 (start time) of /proc/PID/stat.
bool readStat(long pid, char& state, std::string& startTime) {
  // Reads the whole stat file; a missing or unreadable file gives an empty string, which has no
  // ')' and so returns false.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields are taken after the last ')' so that a command name holding spaces or ')' cannot
  // shift them: fields[0] is field 3, and field 22 is at index 22 - 3 = 19.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::vector<std::string> fields = splitWords(stat.substr(close + 1));
  if (fields.size() < 20 || fields[0].empty()) return false;
  state = fields[0][0];
  startTime = fields[19];
  return true;
}

// The pointers point into texts, so texts must stay alive and unchanged until exec or spawn has
// used them; the trailing null ends the list as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& t : texts) result.push_back(t.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

void prepareStandardStreams() {}

std::string temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp";
}

std::string userSuffix() { return std::to_string(::getuid()); }

// A positive number in the named variable wins over the parent process id.
long callerProcess() {
  const char* named = std::getenv(callerVariable);
  long pid = 0;
  if (named != nullptr && parseNumber(named, pid) && pid > 0) return pid;
  return static_cast<long>(::getppid());
}

// An empty result makes processAlive skip the start-time comparison.
std::string processStartTime(long pid) {
  char state = 0;
  std::string start;
  return readStat(pid, state, start) ? start : std::string();
}

// Alive means running or stopped: a zombie has ended.
bool processAlive(long pid, const std::string& startTime) {
  // Pid 0 is never alive, so a wait on process 0 ends at once.
  if (pid <= 1) return false;
  char state = 0;
  std::string start;
  if (!readStat(pid, state, start)) return false;
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  // A differing start time means the pid now belongs to another process.
  return startTime.empty() || start == startTime;
}

void sleepMilliseconds(long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Returns the open descriptor holding an exclusive lock, or a negative value when open fails;
// O_CLOEXEC keeps spawned programs from inheriting it, and unlockFile releases the lock by
// closing.
std::intptr_t lockFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  return fd;
}

void unlockFile(std::intptr_t handle) {
  if (handle >= 0) ::close(static_cast<int>(handle));
}

// Output is flushed before fork so the child cannot write the parent's buffered text a second
// time; the parent reaps only the first child, which exits at once, while the grandchild re-runs
// this executable with the variable set.
bool startDetached(const std::vector<std::string>& args, const std::string& variable, const std::string& value) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<std::string> argv = args;
  std::vector<char*> pointer = pointers(argv);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // A new session, and a second fork so that the process is no session
    // leader and belongs to nobody who waits for it.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // When close_range fails, descriptors 3 to 4095 are closed one by one.
    if (::close_range(3, ~0U, 0) != 0) {
      for (int fd = 3; fd < 4096; ++fd) ::close(fd);
    }
    ::setenv(variable.c_str(), value.c_str(), 1);
    ::execv("/proc/self/exe", pointer.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// True once the program has started and ended, with outcome "exit N" or "signal N"; environment
// replaces the whole environment, and posix_spawnp returns its error number rather than setting
// errno.
bool runAndWait(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& environment, std::string& outcome, std::string& error) {
  std::vector<std::string> argv = args;
  std::vector<std::string> envp = environment;
  std::vector<char*> argPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(envp);
  pid_t pid = 0;
  int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argPointers.data(), envPointers.data());
  if (failed != 0) {
    error = std::strerror(failed);
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status));
  return true;
}

// Returns only when exec fails, with status 127.
bool runInPlace(const std::vector<std::string>& args, int& status, std::string& error) {
  std::string program = args.at(0);
  if (program.find('/') == std::string::npos) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      std::string dir(self, static_cast<size_t>(n));
      // The directory keeps its trailing '/': "/a/bin/tool" gives "/a/bin/" + program; readlink
      // writes no terminator, so only n bytes are used.
      std::string beside = dir.substr(0, dir.rfind('/') + 1) + program;
      if (::access(beside.c_str(), X_OK) == 0) program = beside;
    }
  }
  std::vector<std::string> argv = args;
  std::vector<char*> pointer = pointers(argv);
  std::fflush(stdout);
  ::execvp(program.c_str(), pointer.data());
  error = std::strerror(errno);
  status = 127;
  return false;
}

std::vector<std::string> environment() {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) result.emplace_back(*e);
  return result;
}

void setVariable(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

}  // namespace sim::os
