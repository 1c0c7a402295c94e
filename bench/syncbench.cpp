// SPDX-License-Identifier: Apache-2.0
// zeb_bench_sync: what it costs per request to make the request file's
// state reach the disk. It rewrites the state words of a file of request
// lines in place as a run does ("wait" before the command, "done" after),
// in three ways: no sync, fdatasync after each "wait", fdatasync after both
// writes. Prints the median time per request of each over the repetitions.
// Then what a hand-over costs: the last write of a file (the agent's number
// or the final state), its rename to the file's new name, with and without
// an fdatasync of the file before the rename and an fsync of the folder
// after it, per file.
//
// Usage: zeb_bench_sync [--requests N] [--repetitions R] [--dir DIR]
// DIR is where the scratch file goes (default: the current folder); give a
// folder on the disk that will hold the request files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char line[] = "K Q N null  0     lrun /bin/true\r\n";
const int lineLength = sizeof line - 1;

enum Sync { none, afterWait, afterBoth };

// Seconds for one pass over the file's requests.
double pass(int fd, int requests, Sync sync) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < requests; ++i) {
    const off_t state = static_cast<off_t>(i) * lineLength + 6;
    if (::pwrite(fd, "wait", 4, state) != 4) std::exit(1);
    if (sync != none && ::fdatasync(fd) != 0) std::exit(1);
    if (::pwrite(fd, "done", 4, state) != 4) std::exit(1);
    if (sync == afterBoth && ::fdatasync(fd) != 0) std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds for one hand-over each of files request files: the number is
// written into the line, the file renamed back and forth.
double handOvers(const std::string& dir, int dirFd, int files, bool synced) {
  const std::string a = dir + "/zeb-bench-sync#SRV#0#parsing";
  const std::string b = dir + "/zeb-bench-sync#SRV#42#install";
  const int fd = ::open(a.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, line, lineLength) != lineLength) std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < files; ++i) {
    if (::pwrite(fd, "42   ", 5, 11) != 5) std::exit(1);
    if (synced && ::fdatasync(fd) != 0) std::exit(1);
    const bool forth = i % 2 == 0;
    if (::rename(forth ? a.c_str() : b.c_str(), forth ? b.c_str() : a.c_str()) != 0) std::exit(1);
    if (synced && ::fsync(dirFd) != 0) std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(fd);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int requests = 1000;
  int repetitions = 5;
  std::string dir = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--requests") == 0) {
      requests = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--repetitions") == 0) {
      repetitions = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--dir") == 0) {
      dir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: zeb_bench_sync [--requests N] [--repetitions R] [--dir DIR]\n");
      return 2;
    }
  }
  if (requests < 1 || repetitions < 1) return 2;
  const std::string path = dir + "/zeb-bench-sync.tmp";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    return 1;
  }
  for (int i = 0; i < requests; ++i) {
    if (::write(fd, line, lineLength) != lineLength) return 1;
  }
  ::fsync(fd);

  const char* names[] = {"no sync", "fdatasync after \"wait\"", "fdatasync after \"wait\" and \"done\""};
  std::printf("%d requests, median of %d passes, file %s\n", requests, repetitions, path.c_str());
  for (Sync sync : {none, afterWait, afterBoth}) {
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) times.push_back(pass(fd, requests, sync));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-36s %9.1f us per request\n", names[sync], median * 1e6 / requests);
  }
  ::close(fd);
  ::unlink(path.c_str());

  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    std::perror(dir.c_str());
    return 1;
  }
  std::printf("%d hand-overs (last write and rename), median of %d passes\n", requests, repetitions);
  for (bool synced : {false, true}) {
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) times.push_back(handOvers(dir, dirFd, requests, synced));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-36s %9.1f us per file\n", synced ? "file and folder synced" : "no sync",
                median * 1e6 / requests);
  }
  ::close(dirFd);
  return 0;
}
