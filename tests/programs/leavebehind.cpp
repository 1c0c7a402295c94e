// SPDX-License-Identifier: Apache-2.0
// Starts a background process that keeps this program's standard output and
// error open for a minute, writes "background PID" and "done", and ends at
// once. A test kills the background process by its number when it is done.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The background process is this program again, told to wait.
  if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
    Sleep(60000);
    return 0;
  }
  char line[MAX_PATH + 16];
  std::snprintf(line, sizeof line, "\"%s\" wait", argv[0]);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return 101;
  }
  CloseHandle(process.hThread);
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
