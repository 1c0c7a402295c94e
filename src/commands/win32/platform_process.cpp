// SPDX-License-Identifier: Apache-2.0
#include "commands/platform_process.h"

#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/programsearch.h"
#include "commands/windowscommandline.h"
#include "rado/platform_fault.h"
#include "rado/platform_signal.h"
#include "rado/platform_time.h"
#include "rado/win32/win32_error.h"
#include "rado/win32/win32_path.h"

namespace platform {

// The agents' tools here end their answers with CR LF.
const OutputLineEnd outputLineEnd = OutputLineEnd::carriageReturnLineFeed;

namespace {

HANDLE toHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// An inheritable copy of one of our handles, for one child; or, for -1, the
// null device.
HANDLE inheritableCopy(PipeHandle handle, bool forReading) {
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (handle == noHandle) {
    HANDLE device = CreateFileA("NUL", forReading ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    return device;
  }
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), toHandle(handle), GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

// Bytes waiting in a pipe: 0 when none, -1 once every writer has closed it
// and it is empty (or it cannot be asked).
long availableInPipe(PipeHandle pipe) {
  DWORD available = 0;
  if (!PeekNamedPipe(toHandle(pipe), nullptr, 0, nullptr, &available, nullptr)) return -1;
  return static_cast<long>(available);
}

// Reads what a pipe holds now, without waiting for more. Once the writer has
// ended, a process left behind may keep writing: reading stops after what a
// full pipe can hold.
void readWhatIsThere(PipeHandle pipe, bool keep, OutputReceiver& receiver) {
  char buffer[16384];
  long total = 0;
  while (total < 65536) {
    long available = availableInPipe(pipe);
    if (available <= 0) return;
    int n = readPipe(pipe, buffer,
                     available < static_cast<long>(sizeof buffer) ? static_cast<int>(available)
                                                                  : static_cast<int>(sizeof buffer));
    if (n <= 0) return;
    if (keep) receiver.receive(buffer, n);
    total += n;
  }
}

Result lastStart;

// The job object of each started process that has one: the process and all
// it starts are in it, so that endProcessTree reaches them all.
std::map<HANDLE, HANDLE>& jobs() {
  static std::map<HANDLE, HANDLE> byProcess;
  return byProcess;
}

void forgetJob(HANDLE process) {
  auto found = jobs().find(process);
  if (found == jobs().end()) return;
  CloseHandle(found->second);
  jobs().erase(found);
}

// Puts the suspended process into a job of its own. Without one (the system
// refuses a nested job) only the process itself can be ended.
void giveJob(HANDLE process) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return;
  if (!AssignProcessToJobObject(job, process)) {
    CloseHandle(job);
    return;
  }
  jobs()[process] = job;
}

// The exit code of a program that was ended: the system's code for a
// program ended by Ctrl-C, which reads negative as a POSIX signal does.
const UINT endedExitCode = 0xC000013A;

// Fails a start: the system's reason for the code.
ProcessHandle notStarted(DWORD code) {
  recordWin32Error(code);
  lastStart = win32Failure(code);
  return noHandle;
}

std::string ownFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return programsearch::folderOf(std::string(path, length), programsearch::windowsStyle);
}

bool isFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program's path, searched as programsearch says; "" when there is none.
// *tooLong tells whether a candidate was left out for its length: Windows
// starts no program at a path of MAX_PATH characters or more.
std::string findProgram(const std::string& name, programsearch::NameForm form, bool* tooLong = nullptr) {
  const char* path = std::getenv("PATH");
  for (const std::string& candidate : programsearch::candidates(name, ownFolder(), path != nullptr ? path : "",
                                                                programsearch::windowsStyle, form)) {
    if (!programsearch::startableLength(candidate, programsearch::windowsStyle)) {
      if (tooLong != nullptr) *tooLong = true;
      continue;
    }
    if (isFile(candidate)) return candidate;
  }
  return "";
}

// The current folder as the system keeps it, of any length ("" when it
// cannot be read: the start then says what it finds).
std::string currentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring folder(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, &folder[0]);
  if (length == 0 || length >= size) return "";
  folder.resize(length);
  return narrowPath(folder.c_str());
}

// cmd.exe of the system folder: never one that PATH or the current folder
// would offer.
std::string systemCmd() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return std::string(folder, length) + "\\cmd.exe";
}

}  // namespace

Result startFailure() { return lastStart; }

Result createPipe(PipeHandle* readEnd, PipeHandle* writeEnd) {
  *readEnd = noHandle;
  *writeEnd = noHandle;
  // Neither end is inheritable: startProcess hands a child inheritable copies
  // of its own three ends and nothing else.
  SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  HANDLE r, w;
  if (!CreatePipe(&r, &w, &attributes, 16384)) return lastWin32Error();
  *readEnd = reinterpret_cast<PipeHandle>(r);
  *writeEnd = reinterpret_cast<PipeHandle>(w);
  return Result();
}

int readPipe(PipeHandle handle, void* buffer, int count) {
  if (handle == noHandle || count < 0) return -1;
  DWORD n = 0;
  if (!ReadFile(toHandle(handle), buffer, static_cast<DWORD>(count), &n, nullptr)) {
    // Every writer has closed the pipe: its end, not a failure.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;
    recordWin32Error(error);
    return -1;
  }
  return static_cast<int>(n);
}

Result writePipe(PipeHandle handle, const void* buffer, int count) {
  if (handle == noHandle || count < 0) return win32Failure(ERROR_INVALID_HANDLE);
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteFile(toHandle(handle), p + done, static_cast<DWORD>(count - done), &n, nullptr)) {
      return lastWin32Error();
    }
    done += static_cast<int>(n);
  }
  return Result();
}

void closePipe(PipeHandle handle) {
  if (handle != noHandle) CloseHandle(toHandle(handle));
}

ProcessHandle startProcess(const std::vector<std::string>& args, const char* environmentBlock,
                           PipeHandle standardInput, PipeHandle standardOutput, PipeHandle standardError,
                           programsearch::NameForm form) {
  if (faultInjected("spawn")) {
    lastStart = lastError();
    return noHandle;
  }
  if (args.empty() || args[0].empty()) return notStarted(ERROR_FILE_NOT_FOUND);
  // The program is found here and named to CreateProcessA, which then
  // searches nothing: its own search would take "C:\Agent Tools\x.exe"
  // unquoted for "C:\Agent.exe" and look in the current folder. The
  // arguments are joined into the one command line Windows hands a child
  // here, and only here.
  bool tooLong = false;
  std::string application = findProgram(args[0], form, &tooLong);
  if (application.empty() && tooLong) {
    recordWin32Error(ERROR_FILENAME_EXCED_RANGE);
    lastStart = Result::failure(ERROR_FILENAME_EXCED_RANGE, "path too long");
    return noHandle;
  }
  if (application.empty()) return notStarted(ERROR_FILE_NOT_FOUND);
  // The child starts in this program's current folder, which Windows cannot
  // hand it at MAX_PATH characters or more: said as for a program's path,
  // never left to a start that fails without naming the reason.
  if (!programsearch::startableFolder(currentFolder(), programsearch::windowsStyle)) {
    recordWin32Error(ERROR_FILENAME_EXCED_RANGE);
    lastStart = Result::failure(ERROR_FILENAME_EXCED_RANGE, "path too long");
    return noHandle;
  }
  std::string written;
  if (windowscommandline::isBatchFile(application)) {
    // Only cmd.exe runs a batch file, and it acts on what it reads: the line
    // is written for it so that nothing in an argument is an operator.
    std::string refusal;
    const std::string cmd = systemCmd();
    if (cmd.empty()) return notStarted(GetLastError());
    if (!windowscommandline::batchCommandLine(
            cmd, application, std::vector<std::string>(args.begin() + 1, args.end()), &written, &refusal)) {
      recordWin32Error(ERROR_INVALID_PARAMETER);
      lastStart = Result::failure(ERROR_INVALID_PARAMETER, refusal);
      return noHandle;
    }
    application = cmd;
  } else if (!windowscommandline::joinCommandLine(args, &written)) {
    return notStarted(ERROR_INVALID_PARAMETER);
  }
  // In a buffer that CreateProcessA may write to.
  std::vector<char> line(written.begin(), written.end());
  line.push_back(0);

  HANDLE handles[3] = {inheritableCopy(standardInput, true), inheritableCopy(standardOutput, false),
                       inheritableCopy(standardError, false)};
  bool prepared = true;
  for (HANDLE h : handles) {
    if (h == INVALID_HANDLE_VALUE) prepared = false;
  }

  // Only these three handles reach the child, whatever else is inheritable.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributeBuffer(size);
  LPPROC_THREAD_ATTRIBUTE_LIST attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
  bool listMade = prepared && size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  if (listMade && !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                             sizeof handles, nullptr, nullptr)) {
    prepared = false;
  }

  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  BOOL started = FALSE;
  // Why the start failed: the preparation's error, or CreateProcessA's own.
  DWORD failure = prepared && listMade ? 0 : GetLastError();
  if (prepared && listMade) {
    STARTUPINFOEXA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USEPOSITION | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.dwX = 0;
    startup.StartupInfo.dwY = 30000;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
    startup.lpAttributeList = attributes;
    // Suspended until it is in its job, so that nothing it starts escapes
    // the job; with the system's error mode, not ours.
    started = CreateProcessA(
        application.c_str(), line.data(), nullptr, nullptr, TRUE,
        CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE | EXTENDED_STARTUPINFO_PRESENT,
        const_cast<char*>(environmentBlock), nullptr, &startup.StartupInfo, &process);
    if (!started) failure = GetLastError();
  }
  if (listMade) DeleteProcThreadAttributeList(attributes);
  for (HANDLE h : handles) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!started) return notStarted(failure);
  giveJob(process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return reinterpret_cast<ProcessHandle>(process.hProcess);
}

DrainEnd drainProcessOutput(ProcessHandle process, PipeHandle output, PipeHandle errors, OutputReceiver& receiver,
                            int limitSeconds) {
  if (process == noHandle) return DrainEnd::ended;
  PipeHandle pipes[2] = {output, errors};
  char buffer[16384];
  DWORD pause = 0;
  const long long deadline = limitSeconds > 0 ? monotonicMilliseconds() + 1000LL * limitSeconds : -1;
  const intptr_t stop = stopWaitHandle();
  for (;;) {
    if (stopRequest() != nullptr) return DrainEnd::stopped;
    if (deadline >= 0 && monotonicMilliseconds() >= deadline) return DrainEnd::timedOut;
    bool readSome = false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] == noHandle) continue;
      long available = availableInPipe(pipes[i]);
      if (available < 0) {
        pipes[i] = noHandle;  // the end of the pipe, or an error on it
        continue;
      }
      if (available == 0) continue;
      int n = readPipe(pipes[i], buffer,
                       available < static_cast<long>(sizeof buffer) ? static_cast<int>(available)
                                                                    : static_cast<int>(sizeof buffer));
      if (n <= 0) {
        pipes[i] = noHandle;
        continue;
      }
      if (i == 0) receiver.receive(buffer, n);
      readSome = true;
    }
    if (readSome) {
      pause = 0;
      continue;
    }
    // Anonymous pipes cannot be waited on: wait on the process (and a stop
    // request) a little longer each time nothing arrives, up to 10 ms; once
    // both pipes are closed, on the process alone, up to 100 ms at a time.
    HANDLE waited[2] = {toHandle(process), stop != -1 ? toHandle(stop) : nullptr};
    const DWORD count = stop != -1 ? 2 : 1;
    const bool pipesClosed = pipes[0] == noHandle && pipes[1] == noHandle;
    if (WaitForMultipleObjects(count, waited, FALSE, pipesClosed ? 100 : pause) == WAIT_OBJECT_0) {
      // Whatever the program wrote is in the pipes now. A process it left
      // behind may still hold them open; it does not keep us waiting.
      for (int i = 0; i < 2; ++i) {
        if (pipes[i] != noHandle) readWhatIsThere(pipes[i], i == 0, receiver);
      }
      return DrainEnd::ended;
    }
    if (pause < 10) ++pause;
  }
}

ProcessState collectProcess(ProcessHandle process, bool wait, int* exitCode) {
  if (process == noHandle) return processUnknown;
  DWORD waited = WaitForSingleObject(toHandle(process), wait ? INFINITE : 0);
  if (waited == WAIT_TIMEOUT) return processRunning;
  if (waited != WAIT_OBJECT_0) return processUnknown;
  DWORD code = 0;
  BOOL known = GetExitCodeProcess(toHandle(process), &code);
  forgetJob(toHandle(process));
  CloseHandle(toHandle(process));
  if (!known) return processUnknown;
  // 259 is the system's "still active": a child that exits with it cannot be
  // told from one that runs, so its code is unknown.
  if (code == STILL_ACTIVE) {
    *exitCode = -1;
    return processEnded;
  }
  // A program's negative exit code (exit(-1) ends it with 0xFFFFFFFF) is a
  // failure code like any other: its low byte, as POSIX gives it (255). The
  // system's exception codes (0xC0000005, an access violation, and the like)
  // stay negative: the program did not end by itself, as a POSIX child ended
  // by a signal.
  int value = static_cast<int>(code);
  if (value < 0 && value >= -255) value &= 0xff;
  *exitCode = value;
  return processEnded;
}

void endProcessTree(ProcessHandle process, int graceSeconds) {
  (void)graceSeconds;
  if (process == noHandle) return;
  auto found = jobs().find(toHandle(process));
  if (found != jobs().end()) TerminateJobObject(found->second, endedExitCode);
  TerminateProcess(toHandle(process), endedExitCode);
}

void releaseProcess(ProcessHandle process) {
  if (process == noHandle) return;
  forgetJob(toHandle(process));
  CloseHandle(toHandle(process));
}

bool findsProgramFile(const std::string& program, programsearch::NameForm form) {
  return !program.empty() && !findProgram(program, form).empty();
}

}  // namespace platform
