// SPDX-License-Identifier: Apache-2.0
#include "driver/zebmain.h"
#include "rado/platform_signal.h"

int main(int argc, char** argv) {
  platform::prepareRun();
  const int status = zebMain(argc, argv);
  // A run that was asked to stop ends the way it was asked, once its file
  // says how it ended.
  platform::endAsStopped();
  return status;
}
