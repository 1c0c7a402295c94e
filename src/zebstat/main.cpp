// SPDX-License-Identifier: Apache-2.0
#include "zebstat/zebstat.h"

// All work and the exit status come from zebstatMain.
int main(int argc, char** argv) { return zebstatMain(argc, argv); }
