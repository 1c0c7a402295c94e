#include "rado/platform_time.h"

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

}  // namespace platform
