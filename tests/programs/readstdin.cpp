// SPDX-License-Identifier: Apache-2.0
// Reads its standard input to the end, then writes "read N" (the number of
// bytes) on a line.
#include <unistd.h>
#include <cstdio>

int main() {
  char buffer[4096];
  long total = 0;
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) break;
    total += n;
  }
  std::printf("read %ld\r\n", total);
  return 0;
}
