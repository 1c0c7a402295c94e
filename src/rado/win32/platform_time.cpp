#include "rado/platform_time.h"

#include <windows.h>
#include <cstring>
#include <ctime>

namespace platform {

int localTimeStamp(char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return 0;
  // Every trace line asks; the text changes once a second, so it is made
  // once a second.
  static std::time_t madeAt = static_cast<std::time_t>(-1);
  static char made[32];
  static int madeLength = 0;
  if (now != madeAt) {
    struct tm local;
    if (localtime_s(&local, &now) != 0) return 0;
    // The "C" locale, which the program never leaves, gives "%X" as HH:MM:SS.
    size_t n = std::strftime(made, sizeof made, "%m/%d/%Y %X", &local);
    if (n == 0) return 0;
    madeAt = now;
    madeLength = static_cast<int>(n);
  }
  if (madeLength >= size) return 0;
  std::memcpy(buffer, made, static_cast<size_t>(madeLength) + 1);
  return madeLength;
}

long long currentTime() {
  std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

long long monotonicMilliseconds() { return static_cast<long long>(GetTickCount64()); }

void sleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
