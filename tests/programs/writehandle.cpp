// SPDX-License-Identifier: Apache-2.0
// writehandle HANDLE TEXT: writes TEXT to the handle with that number, as a
// child that was given (or has leaked to it) a handle of its parent would.
// Exits 0 when the write succeeded, 1 when the handle is not usable here.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(std::strtoll(argv[1], nullptr, 10)));
  DWORD written = 0;
  BOOL ok = WriteFile(handle, argv[2], static_cast<DWORD>(std::strlen(argv[2])), &written, nullptr);
  return ok ? 0 : 1;
}
