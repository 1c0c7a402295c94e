// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_watch.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "rado/platform_time.h"

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace platform {

FolderWatch::FolderWatch(const char* path) : handle_(-1) {
#ifdef __linux__
  if (path == nullptr || path[0] == 0) return;
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return;
  // A file appears under a name by creation, by a rename into the folder,
  // or when its writer closes it; the watch ends with the folder.
  if (::inotify_add_watch(fd, path, IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
#else
  (void)path;
#endif
}

FolderWatch::~FolderWatch() {
  if (handle_ >= 0) ::close(handle_);
}

void FolderWatch::wait(int milliseconds) {
  if (milliseconds <= 0) return;
  if (handle_ < 0) {
    sleepMilliseconds(milliseconds);
    return;
  }
  const long long deadline = monotonicMilliseconds() + milliseconds;
  for (;;) {
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return;
    pollfd watched = {handle_, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // Nothing happened, or the watch broke: sleep out the rest.
      if (ready < 0) sleepMilliseconds(static_cast<int>(left));
      return;
    }
    // The events themselves do not matter, only that there were some: read
    // them all, so that the next wait waits for new ones.
    char events[4096];
    while (::read(handle_, events, sizeof events) > 0) {
    }
    return;
  }
}

}  // namespace platform
