// SPDX-License-Identifier: Apache-2.0
#include "common/simplatform.h"

#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/windowscommandline.h"
#include "common/simtext.h"

namespace sim::os {

namespace {

// The command line whose split by the started program's C run time gives
// back program and the arguments after args[0]; empty when none can (a quote
// in the program's name).
std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = args;
  // args[0] is replaced by the program, so the child can be given another path such as this
  // program's own; at() throws when args is empty.
  argv.at(0) = program;
  std::string line;
  windowscommandline::joinCommandLine(argv, &line);
  return line;
}

std::string lastError() {
  // The error code is read first, before any later call can change the thread's last error.
  DWORD code = GetLastError();
  char text[512] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  // n is the count of characters FormatMessageA wrote; trim drops the CR LF that system messages
  // end with, giving e.g. "Access is denied. (5)".
  std::string message = trim(std::string(text, n));
  return (message.empty() ? std::string("error") : message) + " (" + std::to_string(code) + ")";
}

// Waits for the started process to end; its exit code, read as a signed
// number as Windows programs report -1.
int waitForExit(const PROCESS_INFORMATION& info) {
  // The thread handle is not needed, so it is closed before waiting on the process.
  CloseHandle(info.hThread);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  // The cast reads the code as signed, e.g. 0xFFFFFFFF becomes -1.
  return static_cast<int>(code);
}

std::string selfPath() {
  char path[MAX_PATH * 4];
  // n is the number of characters copied into path.
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n);
}

}  // namespace

void prepareStandardStreams() {
  // Binary mode stops the C run time from turning "\n" into CR LF, so the tools' chosen line ends
  // reach the stream unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::string temporaryFolder() {
  // TEMP is tried before TMP; the current directory "." is used when neither is set and non-empty.
  for (const char* name : {"TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != 0) return value;
  }
  return ".";
}

std::string userSuffix() {
  const char* user = std::getenv("USERNAME");
  // When USERNAME is unset or empty, the suffix is "user".
  return user != nullptr && user[0] != 0 ? user : "user";
}

long callerProcess() {
  const char* named = std::getenv(callerVariable);
  long pid = 0;
  // A positive whole number in callerVariable wins. Otherwise the parent is read from a process
  // snapshot: 0 when the snapshot fails or this process is not found.
  if (named != nullptr && parseNumber(named, pid) && pid > 0) return pid;
  DWORD self = GetCurrentProcessId();
  long parent = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    // The whole snapshot is walked to find this process's own entry and its parent id.
    if (entry.th32ProcessID == self) parent = static_cast<long>(entry.th32ParentProcessID);
  }
  CloseHandle(snapshot);
  return parent;
}

std::string processStartTime(long pid) {
  if (pid <= 0) return std::string();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // An empty result means the process could not be opened, such as when it does not exist or
  // access is denied.
  if (process == nullptr) return std::string();
  FILETIME created, exited, kernel, user;
  std::string start;
  if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    // FILETIME's two 32-bit halves form one 64-bit count, written in decimal, which differs
    // between two lives of the same pid.
    start =
        std::to_string((static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  }
  CloseHandle(process);
  return start;
}

bool processAlive(long pid, const std::string& startTime) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  // With a zero timeout, WAIT_TIMEOUT means the process handle is not yet signalled, so the
  // process is still running.
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  // Comparing start times tells a reused pid apart from the process that was recorded.
  return running && (startTime.empty() || processStartTime(pid) == startTime);
}

void sleepMilliseconds(long milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

std::intptr_t lockFile(const std::string& path) {
  // OPEN_ALWAYS creates the file when missing; the sharing flags let every other process open it
  // too and then wait in LockFileEx.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED whole = {};
  // The largest range from offset 0 is locked exclusively; the call blocks until the lock is
  // granted, and its result is not checked.
  LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  return reinterpret_cast<std::intptr_t>(file);
}

void unlockFile(std::intptr_t handle) {
  // Closing the file releases its lock.
  if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool startDetached(const std::vector<std::string>& args, const std::string& variable, const std::string& value) {
  std::fflush(stdout);
  std::fflush(stderr);
  // The variable is set in this process's own environment, which the child inherits because no
  // environment block is passed; it stays set here afterwards.
  setVariable(variable, value);
  std::string self = selfPath();
  std::string line = commandLine(self, args);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // No standard handles at all: nothing of this tool's pipes reaches it.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = INVALID_HANDLE_VALUE;
  startup.hStdError = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION info = {};
  // With handle inheritance FALSE, no handle of this process passes to the child. DETACHED_PROCESS
  // gives it no console, and CREATE_NEW_PROCESS_GROUP keeps it out of this console's Ctrl+C group.
  if (!CreateProcessA(self.c_str(), line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  // Both handles are closed at once, and the child runs on without being waited for.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool runAndWait(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& environment, std::string& outcome, std::string& error) {
  std::string line = commandLine(program, args);
  std::string block;
  // A Windows environment block holds NUL-terminated "NAME=value" entries plus one more NUL:
  // {"A=1"} gives "A=1\0\0".
  for (const std::string& entry : environment) block += entry + '\0';
  block += '\0';
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // With no application name, Windows finds the program from the command line's first token by its
  // own search order; the block is ANSI, since CREATE_UNICODE_ENVIRONMENT is not given.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr, &startup, &info)) {
    error = lastError();
    return false;
  }
  // On Windows the outcome is always "exit N", never "signal N".
  outcome = "exit " + std::to_string(waitForExit(info));
  return true;
}

// CreateProcessA looks for a bare name beside this program first, ".exe"
// added, as the tool wants it.
bool runInPlace(const std::vector<std::string>& args, int& status, std::string& error) {
  std::string line = commandLine(args.at(0), args);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // The tool's own standard handles are passed on and marked inheritable, because inheritance
  // (TRUE below) passes only inheritable handles.
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE)
      SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  std::fflush(stdout);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    error = lastError();
    // 127 is the status shells use when a command cannot be run.
    status = 127;
    return false;
  }
  // The child's exit code becomes the status the tool ends with.
  status = waitForExit(info);
  return true;
}

std::vector<std::string> environment() {
  std::vector<std::string> result;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return result;
  // Each entry is NUL-terminated, and the block ends at the first empty entry.
  for (const char* entry = block; *entry != 0; entry += std::strlen(entry) + 1) result.emplace_back(entry);
  FreeEnvironmentStringsA(block);
  return result;
}

// _putenv_s changes the environment this process and its children see; an empty value removes the
// variable.
void setVariable(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

}  // namespace sim::os
