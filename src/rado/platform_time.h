#ifndef RADO_PLATFORM_TIME_H
#define RADO_PLATFORM_TIME_H

// Time service.
namespace platform {

// Writes the local time as "MM/DD/YYYY HH:MM:SS" into buffer (at most
// size - 1 characters and a terminating 0). Returns the number of characters,
// 0 when the time is unavailable (buffer then holds the empty text).
int localTimeStamp(char* buffer, int size);

// Seconds since 1 January 1970, UTC; -1 when the time is unavailable.
long long currentTime();

// Milliseconds of a clock that only moves forward (not the time of day), for
// measuring waits.
long long monotonicMilliseconds();

// Lets the given time pass.
void sleepMilliseconds(int milliseconds);

}  // namespace platform

#endif
