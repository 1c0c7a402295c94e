// SPDX-License-Identifier: Apache-2.0
#include "requests/runstop.h"

#include "rado/platform_signal.h"
#include "rado/trace.h"
#include "requests/zebmessages.h"

namespace {
// Set once the stop has been logged, so that later calls return true without writing the message
// and trace line again.
bool noticed = false;
}

bool runStopped() {
  const char* name = platform::stopRequest();
  if (name == nullptr) return false;
  if (!noticed) {
    noticed = true;
    logMessage(msg::ZEB0046, name);
    Trace trace("::runStopped");
    trace.setLevel(Trace::levelFatal) << "the run was asked to stop by " << name << "\n";
  }
  return true;
}

void forgetRunStop() {
  platform::forgetStopRequest();
  // Cleared with the request, so the next stop is logged again.
  noticed = false;
}
