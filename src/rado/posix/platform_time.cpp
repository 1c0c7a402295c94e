#include "rado/platform_time.h"

#include <cerrno>
#include <ctime>

namespace platform {

int localTimeStamp(char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  std::time_t now = std::time(nullptr);
  struct tm local;
  if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) return 0;
  // The "C" locale's "%X" is "%H:%M:%S"; spelt out so no locale can change it.
  size_t n = std::strftime(buffer, static_cast<size_t>(size), "%m/%d/%Y %H:%M:%S", &local);
  if (n == 0) buffer[0] = 0;
  return static_cast<int>(n);
}

long long currentTime() {
  std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

long long monotonicMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec delay = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
