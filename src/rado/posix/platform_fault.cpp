// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_fault.h"

#ifdef ZEB_FAULTS

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

struct ErrorName {
  const char* name;
  int code;
};

const ErrorName errorNames[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES},
                                {"EBUSY", EBUSY},   {"ENOENT", ENOENT}, {"EPERM", EPERM}};

struct Fault {
  bool read = false;
  std::string service;
  long long n = 0;
  long long calls = 0;
  std::string errorName;
  int code = 0;
  std::string report;
};

Fault& fault() {
  static Fault f;
  if (f.read) return f;
  f.read = true;
  const char* spec = std::getenv("ZEB_FAULT");
  const char* report = std::getenv("ZEB_FAULT_REPORT");
  if (report != nullptr) f.report = report;
  if (spec != nullptr) {
    std::string text = spec;
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second != std::string::npos) {
      f.service = text.substr(0, first);
      f.n = std::atoll(text.substr(first + 1, second - first - 1).c_str());
      f.errorName = text.substr(second + 1);
      for (const ErrorName& e : errorNames) {
        if (f.errorName == e.name) f.code = e.code;
      }
    }
  }
  // The children of this process run without the fault.
  ::unsetenv("ZEB_FAULT");
  ::unsetenv("ZEB_FAULT_REPORT");
  return f;
}

}  // namespace

bool faultInjected(const char* service) {
  const int saved = errno;
  Fault& f = fault();
  errno = saved;
  if (f.code == 0 || f.service != service || ++f.calls != f.n) return false;
  if (!f.report.empty()) {
    int fd = ::open(f.report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
      std::string line = f.service + " " + std::to_string(f.n) + " " + f.errorName + "\n";
      // The report only tells the fault test that the fault happened.
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  errno = f.code;
  return true;
}

}  // namespace platform

#else

namespace platform {

bool faultInjected(const char*) { return false; }

}  // namespace platform

#endif
