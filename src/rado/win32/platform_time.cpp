// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_time.h"

#include <windows.h>
#include <cstring>
#include <ctime>

namespace platform {

// Converts through localtime_s, whose Windows form takes the result first and returns 0 on
// success.
bool localTime(long long seconds, std::tm& local) {
  const std::time_t now = static_cast<std::time_t>(seconds);
  return localtime_s(&local, &now) == 0;
}

long long currentTime() {
  std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

// Milliseconds since the system started, from a 64-bit counter that setting the clock does not
// move.
long long monotonicMilliseconds() { return static_cast<long long>(GetTickCount64()); }

void sleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
