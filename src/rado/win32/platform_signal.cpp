// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_signal.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

namespace {

// Written by the handler's thread, read by the run: one word each.
volatile LONG stopEvent = 0;
HANDLE stopSignalled = nullptr;

const char* eventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    case CTRL_CLOSE_EVENT: return "console close";
    case CTRL_LOGOFF_EVENT: return "log-off";
    case CTRL_SHUTDOWN_EVENT: return "shutdown";
    default: return "a console event";
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI recordStop(DWORD event) {
  InterlockedCompareExchange(&stopEvent, static_cast<LONG>(event) + 1, 0);
  if (stopSignalled != nullptr) SetEvent(stopSignalled);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process as soon as this returns: the run ends it
    // itself once its file says how it ended (the system's own limit of some
    // seconds still applies).
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void prepareRun() {
  // No dialog and no error report for a crash: its dump could hold the
  // agent password. Children start with the system's default mode.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  if (stopSignalled == nullptr) stopSignalled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A parent may have started us with Ctrl-C ignored; a stop is honoured.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(recordStop, TRUE);
}

const char* stopRequest() {
  const LONG event = InterlockedCompareExchange(&stopEvent, 0, 0);
  return event == 0 ? nullptr : eventName(static_cast<DWORD>(event - 1));
}

intptr_t stopWaitHandle() { return stopSignalled != nullptr ? reinterpret_cast<intptr_t>(stopSignalled) : -1; }

bool sleepUnlessStopped(int milliseconds) {
  if (stopRequest() != nullptr) return true;
  if (milliseconds > 0) {
    if (stopSignalled != nullptr) {
      WaitForSingleObject(stopSignalled, static_cast<DWORD>(milliseconds));
    } else {
      Sleep(static_cast<DWORD>(milliseconds));
    }
  }
  return stopRequest() != nullptr;
}

void endAsStopped() {
  if (stopRequest() == nullptr) return;
  ExitProcess(static_cast<UINT>(-1));
}

void forgetStopRequest() {
  InterlockedExchange(&stopEvent, 0);
  if (stopSignalled != nullptr) ResetEvent(stopSignalled);
}

void requestStop() { recordStop(CTRL_BREAK_EVENT); }

}  // namespace platform
