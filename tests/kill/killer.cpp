// SPDX-License-Identifier: Apache-2.0
// killer CODE DELAY_US: run by zeb as a local program. It leaves behind a
// process that sends SIGKILL to zeb DELAY_US microseconds later, then ends
// at once with CODE, so that zeb is killed wherever it has got to by then.
// The signal goes through a process descriptor taken while zeb waits for
// this program: it can reach no other process, even when zeb has ended.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 100;
  const int code = std::atoi(argv[1]);
  const long delay = std::atol(argv[2]);
  const int zeb = static_cast<int>(::syscall(SYS_pidfd_open, ::getppid(), 0));
  if (zeb < 0) return 101;
  const pid_t child = ::fork();
  if (child < 0) return 102;
  if (child == 0) {
    // Nothing of zeb's pipes stays open here.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::usleep(static_cast<useconds_t>(delay));
    ::syscall(SYS_pidfd_send_signal, zeb, SIGKILL, nullptr, 0);
    ::_exit(0);
  }
  return code;
}
