// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_WATCH_H
#define RADO_PLATFORM_WATCH_H

// Folder watch: lets a run that waits for a file to appear in a folder sleep
// until something happens there, instead of listing the folder again and
// again. On Linux it is an inotify watch for entries created in, or renamed
// into, the folder; where there is none (other systems, a folder that cannot
// be watched, no watch left) a wait is a plain sleep, and the caller's next
// look finds what changed all the same.
namespace platform {

class FolderWatch {
 public:
  explicit FolderWatch(const char* path);
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();

  // Returns once milliseconds have passed, or earlier when an entry was
  // created in the folder or renamed into it since the last wait (or since
  // the watch was made).
  void wait(int milliseconds);

  // Whether waits end early on a change (false: plain sleeps).
  bool watching() const { return handle_ >= 0; }

 private:
  int handle_;
};

}  // namespace platform

#endif
