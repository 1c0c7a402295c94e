#include "commands/platform_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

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

// Splits a command line into arguments by the rules of the Windows C run
// time, so that a command line means the same to a child here as there.
std::vector<std::string> splitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) break;
    std::string arg;
    bool quoting = false;
    while (*p != 0) {
      if (*p == '\\') {
        size_t backslashes = 0;
        while (*p == '\\') {
          ++backslashes;
          ++p;
        }
        if (*p == '"') {
          arg.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            arg.push_back('"');
            ++p;
          }
          // An even count leaves the quote to toggle quoting below.
        } else {
          arg.append(backslashes, '\\');
        }
        continue;
      }
      if (*p == '"') {
        quoting = !quoting;
        ++p;
        continue;
      }
      if ((*p == ' ' || *p == '\t') && !quoting) break;
      arg.push_back(*p);
      ++p;
    }
    args.push_back(arg);
  }
  return args;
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

}  // namespace

bool createPipe(PipeHandle* readEnd, PipeHandle* writeEnd) {
  *readEnd = noHandle;
  *writeEnd = noHandle;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  int r = aboveStandardHandles(fds[0]);
  int w = aboveStandardHandles(fds[1]);
  if (r < 0 || w < 0) {
    if (r >= 0) ::close(r);
    if (w >= 0) ::close(w);
    return false;
  }
  *readEnd = r;
  *writeEnd = w;
  return true;
}

int readPipe(PipeHandle handle, void* buffer, int count) {
  if (handle < 0 || count < 0) return -1;
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle), buffer, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

int writePipe(PipeHandle handle, const void* buffer, int count) {
  if (handle < 0 || count < 0) return -1;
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
  while (done < count) {
    ssize_t n = ::write(static_cast<int>(handle), p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      broken = errno == EPIPE;
      done = -1;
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
  return done;
}

void closePipe(PipeHandle handle) {
  // Never retried: the descriptor is gone even when close reports EINTR.
  if (handle >= 0) ::close(static_cast<int>(handle));
}

ProcessHandle startProcess(const char* commandLine, const char* environmentBlock,
                           PipeHandle standardInput, PipeHandle standardOutput,
                           PipeHandle standardError) {
  if (commandLine == nullptr) return noHandle;
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return noHandle;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<char*> envp;
  char** environment = environ;
  if (environmentBlock != nullptr) {
    envp = environmentEntries(environmentBlock);
    environment = envp.data();
  }

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return noHandle;
  const PipeHandle handles[3] = {standardInput, standardOutput, standardError};
  bool prepared = true;
  for (int target = 0; target < 3; ++target) {
    int rc;
    if (handles[target] >= 0) {
      // dup2 gives the copy without close-on-exec; the original closes.
      rc = posix_spawn_file_actions_adddup2(&actions, static_cast<int>(handles[target]), target);
    } else {
      rc = posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                            target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (rc != 0) prepared = false;
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Every descriptor of ours is close-on-exec; this also keeps out any that
  // this program itself inherited without the flag.
  if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) prepared = false;
#endif

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return noHandle;
  }
  // The child starts with no blocked signal and with the default action for
  // SIGPIPE, whatever this program has set for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
      posix_spawnattr_setsigdefault(&attributes, &defaults) != 0 ||
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0) {
    prepared = false;
  }

  pid_t pid = -1;
  int rc = prepared ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environment)
                    : -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return noHandle;
  return static_cast<ProcessHandle>(pid);
}

void drainProcessOutput(ProcessHandle process, PipeHandle output, PipeHandle errors,
                        OutputReceiver& receiver) {
  if (process <= 0) return;
  pid_t pid = static_cast<pid_t>(process);
  int ended = openProcessDescriptor(pid);
  int pipes[2] = {static_cast<int>(output), static_cast<int>(errors)};
  char buffer[16384];

  for (;;) {
    struct pollfd fds[3];
    nfds_t count = 0;
    int slot[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] < 0) continue;
      slot[i] = static_cast<int>(count);
      fds[count++] = {pipes[i], POLLIN, 0};
    }
    // Every writer has closed both pipes: nothing more can arrive.
    if (count == 0) break;
    int endSlot = -1;
    if (ended >= 0) {
      endSlot = static_cast<int>(count);
      fds[count++] = {ended, POLLIN, 0};
    }
    // Without a process descriptor, look at the process every 50 ms.
    if (pollRetrying(fds, count, ended >= 0 ? -1 : 50) < 0) break;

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

    bool processEnded = endSlot >= 0 ? (fds[endSlot].revents & (POLLIN | POLLHUP | POLLERR)) != 0
                                     : hasEnded(pid);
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

void terminateProcess(ProcessHandle process) {
  if (process > 0) ::kill(static_cast<pid_t>(process), SIGKILL);
}

void releaseProcess(ProcessHandle process) {
  // Collect it now if it has already ended, so that no zombie stays behind;
  // a process that still runs is left alone.
  if (process <= 0) return;
  int status;
  while (::waitpid(static_cast<pid_t>(process), &status, WNOHANG) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
