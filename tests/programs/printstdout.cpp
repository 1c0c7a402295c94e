// SPDX-License-Identifier: Apache-2.0
// Prints a few values through the program's standard-output PrintWriter.
#include "rado/jfile.h"
#include "rado/jprintwriter.h"

int main() {
  standardOutput->println("abc", -1);
  standardOutput->print(-5);
  standardOutput->println(0);
  File file("/kov/bin", "zeb.ini");
  standardOutput->println(&file);
  return 0;
}
