// SPDX-License-Identifier: Apache-2.0
#include "commands/platform_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "commands/programsearch.h"
#include "rado/platform_fault.h"
#include "rado/platform_signal.h"
#include "rado/platform_time.h"

extern char** environ;

namespace platform {

// Programs here end their lines with LF.
const OutputLineEnd outputLineEnd = OutputLineEnd::lineFeed;

namespace {

// Moves a descriptor that landed on 0, 1 or 2 (possible when this program was
// started with one of them closed) above them, so that making it a child's
// standard handle cannot collide with another.
int aboveStandardHandles(int fd) {
  if (fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// Pointers to the entries of an environment block, null-terminated.
std::vector<char*> environmentEntries(const char* block) {
  std::vector<char*> entries;
  for (const char* p = block; *p != 0; p += std::strlen(p) + 1) {
    entries.push_back(const_cast<char*>(p));
  }
  entries.push_back(nullptr);
  return entries;
}

// A descriptor that becomes readable when the process ends, or -1 where the
// kernel has none (the caller then looks at the process now and then).
int openProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return static_cast<int>(fd);
#else
  (void)pid;
#endif
  return -1;
}

// True when the process has ended (or cannot be looked at any more), without
// collecting it.
bool hasEnded(pid_t pid) {
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  int rc;
  do {
    rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return true;
  return info.si_pid != 0;
}

int pollRetrying(struct pollfd* fds, nfds_t count, int timeout) {
  int rc;
  do {
    rc = ::poll(fds, count, timeout);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// Reads what a pipe holds now, without waiting for more. Once the writer has
// ended, the pipe can hold at most its capacity, so reading stops there even
// when a process left behind keeps writing.
void readWhatIsThere(int fd, bool keep, OutputReceiver& receiver) {
  int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  if (capacity <= 0) capacity = 65536;
  char buffer[16384];
  long total = 0;
  while (total < capacity) {
    struct pollfd p = {fd, POLLIN, 0};
    if (pollRetrying(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    int n = readPipe(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    if (keep) receiver.receive(buffer, n);
    total += n;
  }
}

// What a child needs, all made before it exists: between vfork and exec the
// child shares this program's memory and may only make system calls.
struct ChildStart {
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  char* const* paths = nullptr;   // where the program may be, in order; null-terminated
  int handles[3] = {-1, -1, -1};  // standard input, output, error; -1: the null device
  volatile int failure = 0;       // errno of the step that failed in the child
};

// Runs in the child: sets up the standard handles and the signals, then runs
// the program. Returns only when that fails, with the reason in start.
void prepareAndRun(ChildStart* start) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // The program gets the default actions of the signals that this program
  // ignores (the ones it handles are reset by exec), and leads a process
  // group of its own: a stop or a time limit ends the program with all it
  // started, and a Ctrl-C at a terminal reaches this program, which ends it.
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &standard, nullptr);
  ::sigaction(SIGXFSZ, &standard, nullptr);
  ::setpgid(0, 0);

  for (int target = 0; target < 3; ++target) {
    int fd = start->handles[target];
    if (fd < 0) fd = ::open("/dev/null", (target == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    // dup2 gives the copy without close-on-exec; one already in place loses
    // the flag by hand.
    int rc = fd == target ? ::fcntl(fd, F_SETFD, 0) : ::dup2(fd, target);
    if (fd < 0 || rc < 0) {
      start->failure = errno != 0 ? errno : EBADF;
      return;
    }
  }
#ifdef SYS_close_range
  // Every descriptor of ours is close-on-exec; this also keeps out any that
  // this program itself inherited without the flag.
  ::syscall(SYS_close_range, 3u, ~0u, 0u);
#endif

  // Tried in order as execvp tries PATH, but a file that is no program is
  // never handed to a shell, and one that may not be run is passed over.
  int failure = ENOENT;
  for (char* const* path = start->paths; *path != nullptr; ++path) {
    ::execve(*path, start->argv, start->envp);
    if (errno == EACCES) {
      failure = EACCES;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      failure = errno;
      break;
    }
  }
  start->failure = failure;
}

// Starts the child with vfork: no copy of this program's memory, no extra
// stack, and no work beyond the few calls the child makes itself. Kept apart
// so that nothing in its caller's frame lives across the two returns.
__attribute__((noinline)) pid_t startChild(ChildStart* start) {
  pid_t pid = ::vfork();
  if (pid == 0) {
    prepareAndRun(start);
    if (start->failure == 0) start->failure = ENOEXEC;
    ::_exit(127);
  }
  return pid;
}

Result lastStart;

std::string ownFolder() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
  return programsearch::folderOf(std::string(path, static_cast<size_t>(length)), programsearch::posixStyle);
}

std::vector<std::string> searchPaths(const std::string& name, programsearch::NameForm form) {
  const char* path = std::getenv("PATH");
  return programsearch::candidates(name, ownFolder(), path != nullptr ? path : "/bin:/usr/bin",
                                   programsearch::posixStyle, form);
}

ProcessHandle notStarted(int code) {
  errno = code;
  lastStart = Result::fromErrno(code);
  return noHandle;
}

}  // namespace

Result startFailure() { return lastStart; }

Result createPipe(PipeHandle* readEnd, PipeHandle* writeEnd) {
  *readEnd = noHandle;
  *writeEnd = noHandle;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return lastError();
  int r = aboveStandardHandles(fds[0]);
  int w = aboveStandardHandles(fds[1]);
  if (r < 0 || w < 0) {
    Result cause = lastError();
    if (r >= 0) ::close(r);
    if (w >= 0) ::close(w);
    return cause;
  }
  *readEnd = r;
  *writeEnd = w;
  return Result();
}

int readPipe(PipeHandle handle, void* buffer, int count) {
  if (handle < 0 || count < 0) return -1;
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle), buffer, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

Result writePipe(PipeHandle handle, const void* buffer, int count) {
  if (handle < 0 || count < 0) return Result::fromErrno(EBADF);
  // A write to a pipe whose reader has gone raises SIGPIPE, which would end
  // the program: hold it back and consume the one this write raised.
  sigset_t pipeSignal, previousMask, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigpending(&pending);
  bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  sigprocmask(SIG_BLOCK, &pipeSignal, &previousMask);

  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  bool broken = false;
  Result result;
  while (done < count) {
    ssize_t n = ::write(static_cast<int>(handle), p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      broken = errno == EPIPE;
      result = lastError();
      break;
    }
    done += static_cast<int>(n);
  }

  if (broken && !alreadyPending) {
    struct timespec noWait = {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  return result;
}

void closePipe(PipeHandle handle) {
  // Never retried: the descriptor is gone even when close reports EINTR.
  if (handle >= 0) ::close(static_cast<int>(handle));
}

ProcessHandle startProcess(const std::vector<std::string>& arguments, const char* environmentBlock,
                           PipeHandle standardInput, PipeHandle standardOutput, PipeHandle standardError,
                           programsearch::NameForm form) {
  if (faultInjected("spawn")) {
    lastStart = lastError();
    return noHandle;
  }
  if (arguments.empty() || arguments[0].empty()) return notStarted(ENOENT);
  // The child's argv, element for element; exec wants writable strings.
  std::vector<std::string> args(arguments);
  std::vector<std::string> candidates = searchPaths(args[0], form);
  std::vector<char*> paths;
  for (std::string& c : candidates) paths.push_back(&c[0]);
  paths.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<char*> envp;
  char** environment = environ;
  if (environmentBlock != nullptr) {
    envp = environmentEntries(environmentBlock);
    environment = envp.data();
  }

  ChildStart start;
  start.argv = argv.data();
  start.envp = environment;
  start.paths = paths.data();
  start.handles[0] = static_cast<int>(standardInput);
  start.handles[1] = static_cast<int>(standardOutput);
  start.handles[2] = static_cast<int>(standardError);
  pid_t pid = startChild(&start);
  // Made by the child already (vfork holds us until it has run or failed);
  // said again so that no later change of how the child starts can race.
  if (pid > 0) (void)::setpgid(pid, pid);
  if (pid < 0) {
    lastStart = lastError();
    return noHandle;
  }
  if (start.failure != 0) {
    // The child ended without running the program; collect it. The child
    // shared this memory until its end, so its errno is here to report.
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return notStarted(start.failure);
  }
  return static_cast<ProcessHandle>(pid);
}

DrainEnd drainProcessOutput(ProcessHandle process, PipeHandle output, PipeHandle errors, OutputReceiver& receiver,
                            int limitSeconds) {
  if (process <= 0) return DrainEnd::ended;
  pid_t pid = static_cast<pid_t>(process);
  int ended = openProcessDescriptor(pid);
  const int stop = static_cast<int>(stopWaitHandle());
  const long long deadline = limitSeconds > 0 ? monotonicMilliseconds() + 1000LL * limitSeconds : -1;
  int pipes[2] = {static_cast<int>(output), static_cast<int>(errors)};
  char buffer[16384];
  DrainEnd end = DrainEnd::ended;

  for (;;) {
    if (stopRequest() != nullptr) {
      end = DrainEnd::stopped;
      break;
    }
    int timeout = ended >= 0 ? -1 : 50;
    if (deadline >= 0) {
      const long long left = deadline - monotonicMilliseconds();
      if (left <= 0) {
        end = DrainEnd::timedOut;
        break;
      }
      if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
    }
    struct pollfd fds[4];
    nfds_t count = 0;
    int slot[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] < 0) continue;
      slot[i] = static_cast<int>(count);
      fds[count++] = {pipes[i], POLLIN, 0};
    }
    // Once every writer has closed both pipes nothing more can arrive, but
    // the process is still waited for here, within the limit.
    int endSlot = -1;
    if (ended >= 0) {
      endSlot = static_cast<int>(count);
      fds[count++] = {ended, POLLIN, 0};
    }
    if (stop >= 0) fds[count++] = {stop, POLLIN, 0};
    // Without a process descriptor, look at the process every 50 ms.
    if (pollRetrying(fds, count, timeout) < 0) break;

    for (int i = 0; i < 2; ++i) {
      if (slot[i] < 0 || (fds[slot[i]].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
        continue;
      }
      int n = readPipe(pipes[i], buffer, sizeof buffer);
      if (n > 0) {
        if (i == 0) receiver.receive(buffer, n);
      } else {
        pipes[i] = -1;  // end of the pipe, or an error on it
      }
    }

    bool processEnded = endSlot >= 0 ? (fds[endSlot].revents & (POLLIN | POLLHUP | POLLERR)) != 0 : hasEnded(pid);
    if (processEnded) {
      // Whatever the program wrote is in the pipes now. A process it left
      // behind may still hold them open; it does not keep us waiting.
      for (int i = 0; i < 2; ++i) {
        if (pipes[i] >= 0) readWhatIsThere(pipes[i], i == 0, receiver);
      }
      break;
    }
  }
  if (ended >= 0) ::close(ended);
  return end;
}

ProcessState collectProcess(ProcessHandle process, bool wait, int* exitCode) {
  if (process <= 0) return processUnknown;
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(static_cast<pid_t>(process), &status, wait ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) return processRunning;
  if (rc < 0) return processUnknown;
  if (WIFEXITED(status)) {
    *exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    *exitCode = -WTERMSIG(status);
  } else {
    return processUnknown;
  }
  return processEnded;
}

void endProcessTree(ProcessHandle process, int graceSeconds) {
  if (process <= 0) return;
  const pid_t pid = static_cast<pid_t>(process);
  // The group's number stays taken while its leader is not collected, so the
  // kills below reach no other program's group. A leader that has left it
  // (setsid) is still reached by its own number.
  (void)::kill(-pid, SIGTERM);
  (void)::kill(pid, SIGTERM);
  const long long deadline = monotonicMilliseconds() + 1000LL * graceSeconds;
  int pause = 5;
  while (!hasEnded(pid) && monotonicMilliseconds() < deadline) {
    sleepMilliseconds(pause);
    if (pause < 100) pause *= 2;
  }
  (void)::kill(-pid, SIGKILL);
  (void)::kill(pid, SIGKILL);
}

void releaseProcess(ProcessHandle process) {
  // Collect it now if it has already ended, so that no zombie stays behind;
  // a process that still runs is left alone.
  if (process <= 0) return;
  int status;
  while (::waitpid(static_cast<pid_t>(process), &status, WNOHANG) < 0 && errno == EINTR) {
  }
}

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool findsProgramFile(const std::string& program, programsearch::NameForm form) {
  if (program.empty()) return false;
  for (const std::string& path : searchPaths(program, form)) {
    if (isExecutableFile(path)) return true;
  }
  return false;
}

}  // namespace platform
