// SPDX-License-Identifier: Apache-2.0
// The fault point's reading of ZEB_FAULT and its count of calls, the same on
// every system; the platform files give the error codes, the report's write
// and the error's setting (rado/platform_fault.h).
#include "rado/platform_fault.h"

#ifdef ZEB_FAULTS

#include <cerrno>
#include <cstdlib>
#include <string>

#include "rado/platform_signal.h"

namespace platform {

namespace {

struct Fault {
  bool read = false;
  std::string service;
  long long n = 0;
  long long calls = 0;
  std::string errorName;
  long code = 0;  // 0: no fault (an unknown error's name among them)
  std::string report;
};

// "service:N:error", read once; the variables leave the environment then,
// so that the children of this process run without the fault.
Fault& fault() {
  static Fault f;
  if (f.read) return f;
  f.read = true;
  const char* spec = std::getenv("ZEB_FAULT");
  const char* report = std::getenv("ZEB_FAULT_REPORT");
  if (report != nullptr) f.report = report;
  if (spec != nullptr) {
    const std::string text = spec;
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second != std::string::npos) {
      f.service = text.substr(0, first);
      f.n = std::atoll(text.substr(first + 1, second - first - 1).c_str());
      f.errorName = text.substr(second + 1);
      f.code = f.service == "stop" ? 1 : faultErrorCode(f.errorName.c_str());
    }
  }
  forgetFaultVariables();
  return f;
}

}  // namespace

bool faultInjected(const char* service) {
  // Reading the fault must not change the error a caller is about to read.
  const int saved = errno;
  Fault& f = fault();
  errno = saved;
  if (f.code == 0) return false;
  if (f.service == "stop") {
    // The Nth call of any service is where the run is asked to stop; the
    // call itself goes through.
    if (++f.calls != f.n) return false;
    if (!f.report.empty())
      appendFaultReport(f.report.c_str(), "stop " + std::to_string(f.n) + " " + service + "\n");
    requestStop();
    errno = saved;
    return false;
  }
  if (f.service != service || ++f.calls != f.n) return false;
  // The report only tells the fault test that the fault happened.
  if (!f.report.empty())
    appendFaultReport(f.report.c_str(), f.service + " " + std::to_string(f.n) + " " + f.errorName + "\n");
  raiseFaultError(f.code);
  return true;
}

}  // namespace platform

#else

namespace platform {

bool faultInjected(const char*) { return false; }

}  // namespace platform

#endif
