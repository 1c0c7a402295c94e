// SPDX-License-Identifier: Apache-2.0
// repeat COUNT TEXT [LAST]: writes TEXT to standard output COUNT times, then
// LAST, with \r, \n, \t and \\ turned into the characters they name. COUNT
// may pass the int range, so that a test can print gigabytes.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string decoded(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\\' && p[1] != 0) {
      ++p;
      out.push_back(*p == 'r' ? '\r' : *p == 'n' ? '\n' : *p == 't' ? '\t' : *p);
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

bool writeAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  long long count = std::atoll(argv[1]);
  std::string text = decoded(argv[2]);
  // Whole copies of the text in blocks of about 64 KiB.
  long long perBlock = text.empty() ? 1 : std::max(1LL, 65536LL / static_cast<long long>(text.size()));
  std::string block;
  for (long long i = 0; i < perBlock; ++i) block += text;
  for (long long left = count; left > 0; left -= perBlock) {
    if (left < perBlock) block.resize(text.size() * static_cast<size_t>(left));
    if (!writeAll(block)) return 101;
  }
  if (argc > 3 && !writeAll(decoded(argv[3]))) return 102;
  return 0;
}
