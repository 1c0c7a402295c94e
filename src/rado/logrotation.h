// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_LOGROTATION_H
#define RADO_LOGROTATION_H

#include "rado/platform_error.h"

// The message log's own rotation, for a machine where nothing else rotates
// it. Every run that appends to a rotated log takes the exclusive lock of the
// log file first (rado/platform_lock.h), so that a run never renames the log
// while another appends to it or rotates it too: lines of runs that append at
// once are neither lost nor torn, and each line lands whole in one file.
//
// Appends count bytes (one line) to the log at path. When the log already
// holds bytes and the line would take it past maxBytes, the log is first
// renamed to path.1, an older path.1 to path.2 and so on; keep old logs stay
// (the oldest beyond them is replaced), none with keep 0. A lock that cannot
// be had (no rights on the file, or a holder that keeps it for seconds)
// leaves the log as it is and the line is appended all the same: a line is
// worth more than the limit. The result is that of the append.
[[nodiscard]] platform::Result appendRotatingLog(const char* path, const char* bytes, int count,
                                                 long long maxBytes, int keep);

#endif
