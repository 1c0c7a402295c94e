// SPDX-License-Identifier: Apache-2.0
// holdfile PATH SHARE SECONDS [READY]: opens PATH for reading as an editor,
// a log viewer or a virus scanner does, sharing what SHARE names ("r" read,
// "w" write, "d" delete, "-" nothing), writes READY (an empty file) once the
// file is open, holds it for SECONDS and ends with 0; 1 when it cannot open
// PATH. "w" in SHARE also asks for write access.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4) return 100;
  DWORD share = 0;
  DWORD access = GENERIC_READ;
  for (const char* p = argv[2]; *p != 0; ++p) {
    if (*p == 'r') share |= FILE_SHARE_READ;
    if (*p == 'w') {
      share |= FILE_SHARE_WRITE;
      access |= GENERIC_WRITE;
    }
    if (*p == 'd') share |= FILE_SHARE_DELETE;
  }
  HANDLE file = CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "holdfile: cannot open %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  if (argc > 4) {
    std::FILE* ready = std::fopen(argv[4], "w");
    if (ready != nullptr) std::fclose(ready);
  }
  Sleep(static_cast<DWORD>(std::atof(argv[3]) * 1000));
  CloseHandle(file);
  return 0;
}
