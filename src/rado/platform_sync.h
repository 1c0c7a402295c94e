// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_SYNC_H
#define RADO_PLATFORM_SYNC_H

#include "rado/platform_error.h"

// Durability service: what was written through a descriptor reaches the
// disk, not only the system's cache, so that it survives a power cut.
namespace platform {

// Waits until the data written through fd (a descriptor of openFile) is on
// the disk. A failure when fd is not valid or the system reports an error.
Result syncFd(int fd);

// Waits until the entries of the directory (a rename in it) are on the disk.
// On Windows a rename of this program is written through already, and this
// succeeds at once.
Result syncDirectory(const char* path);

}  // namespace platform

#endif
