// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_SIGNAL_H
#define RADO_PLATFORM_SIGNAL_H

#include <cstdint>

// Stop requests and what the process inherits from its parent. A run may be
// asked to stop (POSIX: SIGTERM, SIGINT, SIGHUP; Windows: Ctrl-C,
// Ctrl-Break, the console's close, log-off, shutdown). The handler only
// records the request; the run's own flow notices it where it waits (for a
// program, a lock, a callback's file) or between requests, ends what it
// started and writes the file's end, then ends the process as the request
// asked (endAsStopped).
namespace platform {

// Sets this process up for a run, once, before anything is read or started:
// - POSIX: SIGCHLD to its default (a parent that ignores it would have the
//   kernel reap our children, and their results would be lost), SIGPIPE and
//   SIGXFSZ ignored (a closed standard error or a file-size limit then fail
//   the write, EPIPE or EFBIG, as a full disk does), the stop signals
//   recorded, and no core dump (the run may hold an agent password);
// - Windows: a console control handler that records the event, and no
//   error-report dialog or dump for a crash.
// Children get the default actions back when they start.
void prepareRun();

// The name of the stop request that arrived ("SIGTERM", "Ctrl-C", ...), or
// nullptr while none has.
const char* stopRequest();

// What a wait can watch for a stop request: on POSIX a descriptor that turns
// readable, on Windows an event that turns signalled; -1 before prepareRun.
intptr_t stopWaitHandle();

// Sleeps for milliseconds, or less when a stop request arrives. True when a
// stop request has arrived (before or during the sleep).
bool sleepUnlessStopped(int milliseconds);

// Ends the process as a stop request asks it: on POSIX by the same signal
// with its default action, so that the parent sees it; on Windows with exit
// status -1 (the control handler then lets the system go on). Returns when no
// stop request arrived.
void endAsStopped();

// Forgets a stop request: for tests that send one to their own process.
void forgetStopRequest();

// Asks this process to stop as the system would (POSIX: SIGTERM to itself;
// Windows: the handler takes a Ctrl-Break): the fault point's stop.
void requestStop();

}  // namespace platform

#endif
