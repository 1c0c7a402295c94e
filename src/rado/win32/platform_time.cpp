#include "rado/platform_time.h"

#include <ctime>

namespace platform {

int localTimeStamp(char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return 0;
  struct tm local;
  if (localtime_s(&local, &now) != 0) return 0;
  // The "C" locale, which the program never leaves, gives "%X" as HH:MM:SS.
  size_t n = std::strftime(buffer, static_cast<size_t>(size), "%m/%d/%Y %X", &local);
  if (n == 0) buffer[0] = 0;
  return static_cast<int>(n);
}

long long currentTime() {
  std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

}  // namespace platform
