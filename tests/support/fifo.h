// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_FIFO_H
#define ZEB_TESTS_SUPPORT_FIFO_H

// Named pipes that live in a folder are POSIX's; Windows has none.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Makes a FIFO at path; false when it cannot be made.
inline bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

// Runs work and tells whether it came back within ten seconds. Work that
// blocks on the FIFO at fifoPath is then released (the FIFO gets a reader
// and a writer for a moment) so that the test can go on and fail instead of
// hanging.
inline bool returnsAtOnce(const std::string& fifoPath, const std::function<void()>& work) {
  ::signal(SIGPIPE, SIG_IGN);
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    done.get();
    return true;
  }
  int release = ::open(fifoPath.c_str(), O_RDWR | O_NONBLOCK);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (release >= 0) ::close(release);
  done.wait();
  return false;
}

#endif  // _WIN32

#endif
