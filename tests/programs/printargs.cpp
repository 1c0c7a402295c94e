// SPDX-License-Identifier: Apache-2.0
// Writes each of its arguments, its own name first, as "[argument]" on a
// line of its own (CR LF), so that a test sees exactly what arrived.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) std::printf("[%s]\r\n", argv[i]);
  return 0;
}
