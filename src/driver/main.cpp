// SPDX-License-Identifier: Apache-2.0
#include "driver/zebmain.h"

int main(int argc, char** argv) { return zebMain(argc, argv); }
