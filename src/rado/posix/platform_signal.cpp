// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

volatile sig_atomic_t stopSignal = 0;
// A pipe that the handler writes one byte into: waits poll its read end
// beside what they wait for. Nothing reads it, so it stays readable.
int stopPipe[2] = {-1, -1};

const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void recordStop(int signal) {
  // Only async-signal-safe calls here; errno is the interrupted code's.
  const int saved = errno;
  if (stopSignal == 0) {
    stopSignal = signal;
    if (stopPipe[1] >= 0) {
      const char byte = 1;
      (void)!::write(stopPipe[1], &byte, 1);
    }
  }
  errno = saved;
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // Reads and writes go on after the handler; the waits that must notice the
  // request poll the pipe.
  action.sa_flags = handler == SIG_DFL || handler == SIG_IGN ? 0 : SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void prepareRun() {
  setAction(SIGCHLD, SIG_DFL);
  setAction(SIGPIPE, SIG_IGN);
  setAction(SIGXFSZ, SIG_IGN);
#ifdef PR_SET_DUMPABLE
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stopPipe[0] = stopPipe[1] = -1;
  }
  // A stop signal that the parent blocked or ignored is still honoured: a
  // service manager's SIGTERM must end the run in its known way.
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : stopSignals) {
    setAction(s, recordStop);
    sigaddset(&stops, s);
  }
  ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

const char* stopRequest() {
  switch (stopSignal) {
    case 0: return nullptr;
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

intptr_t stopWaitHandle() { return stopPipe[0]; }

bool sleepUnlessStopped(int milliseconds) {
  if (stopSignal != 0) return true;
  if (milliseconds > 0) {
    struct pollfd p = {stopPipe[0], POLLIN, 0};
    // Without the pipe (-1) poll just sleeps; an interruption ends the sleep
    // early, which the caller's next look makes up for.
    (void)::poll(&p, 1, milliseconds);
  }
  return stopSignal != 0;
}

void endAsStopped() {
  const int signal = stopSignal;
  if (signal == 0) return;
  setAction(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
}

void forgetStopRequest() {
  stopSignal = 0;
  if (stopPipe[0] >= 0) {
    char buffer[16];
    while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
    }
  }
}

void requestStop() { ::raise(SIGTERM); }

}  // namespace platform
