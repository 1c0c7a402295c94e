// SPDX-License-Identifier: Apache-2.0
// flood BYTES: writes BYTES bytes to standard output and as many to standard
// error, in chunks of varying size taken in turn from each stream, to show
// that neither stream can block a child. Standard output carries 64-byte
// lines: 62 copies of one letter (a, b, c, ... in turn) and CR LF.
#include <unistd.h>
#include <cstdlib>
#include <string>

namespace {

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  long total = std::atol(argv[1]);
  std::string out;
  for (long line = 0; static_cast<long>(out.size()) < total; ++line) {
    out.append(62, static_cast<char>('a' + line % 26));
    out.append("\r\n");
  }
  out.resize(static_cast<size_t>(total));
  std::string err(static_cast<size_t>(total), 'E');
  size_t outDone = 0, errDone = 0;
  unsigned seed = 12345;
  while (outDone < out.size() || errDone < err.size()) {
    seed = seed * 1103515245u + 12345u;
    size_t chunk = 1 + (seed >> 8) % 20000;
    size_t n = std::min(chunk, out.size() - outDone);
    if (n > 0 && !writeAll(1, out.data() + outDone, n)) return 101;
    outDone += n;
    n = std::min(chunk / 2 + 1, err.size() - errDone);
    if (n > 0 && !writeAll(2, err.data() + errDone, n)) return 102;
    errDone += n;
  }
  return 0;
}
