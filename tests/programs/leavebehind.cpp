// Starts a background process that keeps this program's standard output and
// error open for a minute, writes "background PID" and "done", and ends at
// once. A test kills the background process by its number when it is done.
#include <unistd.h>
#include <cstdio>

int main() {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return 101;
  if (pid == 0) {
    sleep(60);
    _exit(0);
  }
  std::printf("background %d\r\ndone\r\n", static_cast<int>(pid));
  return 0;
}
