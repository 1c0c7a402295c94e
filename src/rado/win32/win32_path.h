// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_WIN32_WIN32_PATH_H
#define RADO_WIN32_WIN32_PATH_H

#include <windows.h>

#include <string>

// Paths for the system's wide ("W") calls, for the files of this folder.
// The program's paths are narrow strings in the ANSI code page, as the "A"
// calls read them; but the "A" calls stop at MAX_PATH (260 characters with
// the end) whatever the path's form, and only the wide calls take the
// "\\?\" form that lifts the limit.
namespace platform {

// The path in UTF-16. A path that would reach the limit (a folder's is 12
// characters below it) is made full ("." and ".." resolved, "/" made "\")
// and given the "\\?\" form ("\\?\UNC\server\share\..." for a share).
std::wstring widePath(const char* path);

// A wide name or path (from a listing, a full path) as a narrow one.
std::string narrowPath(const wchar_t* path);

}  // namespace platform

#endif
