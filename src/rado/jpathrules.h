// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JPATHRULES_H
#define RADO_JPATHRULES_H

#include "rado/jstring.h"

// How each system takes the text of a path: its root, "." and "..", a ":"
// after the drive, and when two names are one file. Plain string code: both
// rules are in every build, so each is tested everywhere; the program itself
// uses the one of the system it runs on (hostRules).
namespace pathrules {

enum Rules { posixRules, windowsRules };

// The rules of the system this build runs on.
Rules hostRules();

// How many characters of the path are its root: POSIX "/" (1); Windows
// "\\server\share\" (or without the last separator at the end of the
// path), "X:\", "X:" and "\", each separator "\" or "/". 0 for a relative
// path.
int rootLength(const String& path, Rules rules);

// The path with its "." and ".." components applied to the text, as the
// system resolves them before it looks at the disk: "D/sub/.." is D even
// while D/sub is being emptied. The root stays: ".." at an absolute root
// is the root itself ("C:\..\x" is "C:\x"); a relative path, a drive-relative
// "X:" one included, keeps the ".." that climb above its start. A path
// without such components stays as written.
String withDotsResolved(const String& path, Rules rules);

// Whether the path holds a ":" that is not a drive's ("X:" at its start):
// on Windows that names an alternate stream of a file, or nothing a file
// may be. Never on POSIX, where ":" is a character of a name.
bool hasStreamColon(const String& path, Rules rules);

// Whether the path names one of Windows' devices rather than a file: its
// last part (trailing dots and blanks dropped, any extension ignored) is
// CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, CONIN$ or CONOUT$ in any case,
// or the path starts with "\\.\". Never on POSIX, where a device is a file
// of a folder such as /dev that only the disk can tell.
bool namesDevice(const String& path, Rules rules);

// A file name as the file system compares it: on Windows without its
// trailing dots and blanks, which it drops; as it is on POSIX.
String comparableName(const String& name, Rules rules);

// Whether two characters of file names are the same to the file system:
// on Windows without letter case (A-Z and the Latin-1 letters as NTFS folds
// them), on POSIX only when equal.
bool sameCharacter(char16_t a, char16_t b, Rules rules);

// Whether two file names (no folders) name the same file in one folder:
// on Windows without letter case and after the trailing dots and blanks are
// dropped; on POSIX only when equal.
bool sameName(const String& a, const String& b, Rules rules);

// Whether the name ends with a dot or a blank: Windows makes no such file.
bool endsWithDotOrBlank(const String& name);

}  // namespace pathrules

#endif
