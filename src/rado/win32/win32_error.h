// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_WIN32_WIN32_ERROR_H
#define RADO_WIN32_WIN32_ERROR_H

#include <windows.h>

#include "rado/platform_error.h"

// How the Windows services report a failed Win32 call, for the files of
// this folder and the other Windows platform files.
namespace platform {

// The failure of a Win32 call with that GetLastError value, with the
// system's own text for it (FormatMessage).
Result win32Failure(DWORD code);

// Makes the Win32 call's failure the one lastError () gives, until a
// failing C run-time call sets errno again.
void recordWin32Error(DWORD code);

// recordWin32Error (GetLastError ()), then its Result.
Result lastWin32Error();

// For the C run time's low-level calls: clear before the call, and after
// its failure take the system's code the run time kept (_doserrno) when it
// has one, so that a sharing violation says so instead of "Permission
// denied"; otherwise errno.
void clearRunTimeError();
Result lastRunTimeError();

}  // namespace platform

#endif
