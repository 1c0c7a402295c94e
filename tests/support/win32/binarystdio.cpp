// SPDX-License-Identifier: Apache-2.0
// Linked into every test program on Windows: its standard streams are
// binary from before main, as zeb's own are, so "\r\n" goes out as written.
#include <fcntl.h>
#include <io.h>

namespace {

struct BinaryStandardStreams {
  BinaryStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) _setmode(fd, _O_BINARY);
  }
} binaryStandardStreams;

}  // namespace
