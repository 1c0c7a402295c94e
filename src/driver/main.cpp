// SPDX-License-Identifier: Apache-2.0
#include "driver/zebmain.h"
#include "rado/platform_signal.h"
#include "requests/runstop.h"

int main(int argc, char** argv) {
  platform::prepareRun();
  const int status = zebMain(argc, argv);
  // A run that was asked to stop ends the way it was asked, once its file
  // says how it ended; a request that came after the run's last look is
  // said here.
  if (runStopped()) platform::endAsStopped();
  return status;
}
