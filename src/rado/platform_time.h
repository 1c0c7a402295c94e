// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_TIME_H
#define RADO_PLATFORM_TIME_H

#include <ctime>

// Time service.
namespace platform {

// The local calendar time of the given seconds since 1 January 1970, UTC;
// false when it cannot be had.
bool localTime(long long seconds, std::tm& local);

// Seconds since 1 January 1970, UTC; -1 when the time is unavailable.
long long currentTime();

// Milliseconds of a clock that only moves forward (not the time of day), for
// measuring waits.
long long monotonicMilliseconds();

// Lets the given time pass.
void sleepMilliseconds(int milliseconds);

}  // namespace platform

#endif
