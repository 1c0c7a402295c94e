// SPDX-License-Identifier: Apache-2.0
// Starts a background process that keeps this program's standard output and
// error open for a minute, writes "background PID" and "done", and ends at
// once. A test kills the background process by its number when it is done.
//
// On Windows the background process has no console, and this program writes
// its number only once it runs. Under Wine a console-less start under a test
// runner gets a console host of its own, which inherits the runner's output;
// when the process is killed before it has attached to that console, the
// host never ends and the runner waits on its output until it times out.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The background process is this program again, told to say that it runs
  // (by the event whose handle follows "wait") and to wait.
  if (argc > 2 && std::strcmp(argv[1], "wait") == 0) {
    SetEvent(reinterpret_cast<HANDLE>(static_cast<intptr_t>(std::strtoll(argv[2], nullptr, 10))));
    Sleep(60000);
    return 0;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE running = CreateEventA(&inherit, TRUE, FALSE, nullptr);
  if (running == nullptr) return 101;
  char line[MAX_PATH + 48];
  std::snprintf(line, sizeof line, "\"%s\" wait %lld", argv[0],
                static_cast<long long>(reinterpret_cast<intptr_t>(running)));
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &process)) {
    return 101;
  }
  CloseHandle(process.hThread);
  const bool runs = WaitForSingleObject(running, 30000) == WAIT_OBJECT_0;
  CloseHandle(running);
  if (!runs) {
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return 102;
  }
  CloseHandle(process.hProcess);
  int pid = static_cast<int>(process.dwProcessId);
#else
  (void)argc;
  (void)argv;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return 101;
  if (pid == 0) {
    sleep(60);
    _exit(0);
  }
#endif
  std::printf("background %d\r\ndone\r\n", static_cast<int>(pid));
  return 0;
}
