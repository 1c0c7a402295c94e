// SPDX-License-Identifier: Apache-2.0
// faulttest_step MARKS ID CODE: run by zeb as a local program. Appends the
// line "ID" to the file MARKS, in one write, and ends with CODE: the fault
// test reads from MARKS which requests ran, and how often.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 100;
  const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 101;
  const std::string line = std::string(argv[2]) + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written ? std::atoi(argv[3]) : 102;
}
