// SPDX-License-Identifier: Apache-2.0
// faulttest_step MARKS ID CODE: run by zeb as a local program. Appends the
// line "ID" to the file MARKS, in one write, and ends with CODE: the fault
// test reads from MARKS which requests ran, and how often. It also appends
// "ID USER PASSWORD" to MARKS.env, from WYVUSER and WYVPASS ("-" for one
// that is not set): the credentials each run's requests were given. Built
// for both systems, so only the C library's files.
//
// faulttest_step with FAULTTEST_HANG naming a file, whatever its
// arguments: an agent's tool that never answers. It appends its process id
// to that file and sleeps for two minutes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

bool append(const std::string& path, const std::string& line) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  // Fully buffered: the line goes out in the one write of fclose.
  std::setvbuf(file, nullptr, _IOFBF, 512);
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written;
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : "-";
}

}  // namespace

int main(int argc, char** argv) {
  const char* hang = std::getenv("FAULTTEST_HANG");
  if (hang != nullptr) {
    if (!append(hang, std::to_string(static_cast<long>(getpid())) + "\n")) return 101;
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
  }
  if (argc != 4) return 100;
  const bool marked = append(argv[1], std::string(argv[2]) + "\n");
  const bool recorded = append(std::string(argv[1]) + ".env", std::string(argv[2]) + " " + variable("WYVUSER") +
                                                                  " " + variable("WYVPASS") + "\n");
  return marked && recorded ? std::atoi(argv[3]) : 102;
}
