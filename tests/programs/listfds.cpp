// SPDX-License-Identifier: Apache-2.0
// Writes the number of every descriptor it has open, one per line, in
// ascending order (the one used for the listing itself left out).
#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 101;
  std::vector<int> fds;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    if (fd != dirfd(dir)) fds.push_back(fd);
  }
  closedir(dir);
  std::sort(fds.begin(), fds.end());
  for (int fd : fds) std::printf("%d\r\n", fd);
  return 0;
}
