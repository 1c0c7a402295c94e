// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_time.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

// Fills local from seconds since the epoch with localtime_r, which uses no shared static buffer;
// false when the conversion fails.
bool localTime(long long seconds, std::tm& local) {
  const std::time_t now = static_cast<std::time_t>(seconds);
  return ::localtime_r(&now, &local) != nullptr;
}

long long currentTime() {
  std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

long long monotonicMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 5 s and 250000000 ns give 5250 ms; the monotonic clock does not jump when the
  // wall clock is set.
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec delay = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep stores the time left in delay, so after a signal the loop sleeps only the rest.
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
