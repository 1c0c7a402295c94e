// SPDX-License-Identifier: Apache-2.0
// faulttest_step MARKS ID CODE: run by zeb as a local program. Appends the
// line "ID" to the file MARKS, in one write, and ends with CODE: the fault
// test reads from MARKS which requests ran, and how often. Built for both
// systems, so only the C library's files.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 100;
  std::FILE* marks = std::fopen(argv[1], "ab");
  if (marks == nullptr) return 101;
  const std::string line = std::string(argv[2]) + "\n";
  // Fully buffered: the line goes out in the one write of fclose.
  std::setvbuf(marks, nullptr, _IOFBF, 256);
  const bool written = std::fwrite(line.data(), 1, line.size(), marks) == line.size();
  const bool closed = std::fclose(marks) == 0;
  return written && closed ? std::atoi(argv[3]) : 102;
}
