// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_PROGRAMSEARCH_H
#define COMMANDS_PROGRAMSEARCH_H

#include <cstddef>
#include <string>
#include <vector>

// Where a program named by a command line's first argument is looked for.
// Plain string code, the same for both builds; the platform files only ask
// the system which candidate exists and start it.
//
// A name that holds a path separator is used as given: no search. On
// Windows such a path without an extension is tried with ".exe" added
// first, as the system's own start does ("C:\my dir\rec prog" is
// "rec prog.exe"), but only when the name is whole: "C:\Agent Tools\tool.exe"
// unquoted, split at its blank, names "C:\Agent", which is taken as given
// (no program) and never as "C:\Agent.exe". A bare name is looked for in this
// program's own folder first, then in each folder of PATH in order; an
// entry of PATH that depends on the current folder ("." or "bin"; on POSIX
// an empty one too) is skipped with a level-2 trace line, so the current
// folder is never searched. On Windows ".exe" is added to a bare name
// without an extension (no other extension), and a drive ("C:tool") counts
// as a separator.
namespace programsearch {

enum Style { posixStyle, windowsStyle };

// How the name came: whole (an argument vector's program element, a name in
// quotes or the whole command line), or ended by a blank of an unquoted
// command line, when it may be the first piece of a path with a blank
// (windowscommandline::programNameEndsAtBlank).
enum NameForm { wholeName, nameEndedAtBlank };

// The paths to try, in order. ownFolder is the folder of this program's
// executable ("" when unknown: then it is left out); searchPath is PATH's
// value. Empty for an empty name.
std::vector<std::string> candidates(const std::string& name, const std::string& ownFolder,
                                    const std::string& searchPath, Style style, NameForm form);

// Whether Windows can start a program at this path: it cannot at 260
// characters or more (MAX_PATH), whatever the form. Always on POSIX.
bool startableLength(const std::string& path, Style style);
const size_t maximumWindowsProgramPath = 259;

// Whether Windows can start a program in this current folder: the system
// keeps it with a "\" at its end and hands a child none of 260 characters
// or more with it (MAX_PATH), so a folder "C:\..." of 259 characters
// without it is too long. Always on POSIX.
bool startableFolder(const std::string& folder, Style style);

// The folder part of an executable's full path ("" when it has none).
std::string folderOf(const std::string& path, Style style);

}  // namespace programsearch

#endif
