// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_watch.h"

#include "rado/platform_time.h"

namespace platform {

// No watch is made on Windows: a wait is a plain sleep, and the caller's
// growing pauses keep the cost of waiting low.
FolderWatch::FolderWatch(const char*) : handle_(-1) {}

FolderWatch::~FolderWatch() = default;

void FolderWatch::wait(int milliseconds) {
  if (milliseconds > 0) sleepMilliseconds(milliseconds);
}

}  // namespace platform
