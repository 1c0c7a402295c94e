// SPDX-License-Identifier: Apache-2.0
#include "commands/programsearch.h"

#include "rado/jpathrules.h"
#include "rado/jstring.h"
#include "rado/trace.h"

namespace programsearch {

namespace {

bool isSeparator(char c, Style style) { return c == '/' || (style == windowsStyle && (c == '\\' || c == ':')); }

bool holdsSeparator(const std::string& name, Style style) {
  for (char c : name) {
    if (isSeparator(c, style)) return true;
  }
  return false;
}

std::string inFolder(const std::string& folder, const std::string& name, Style style) {
  if (!folder.empty() && isSeparator(folder.back(), style)) return folder + name;
  return folder + (style == windowsStyle ? '\\' : '/') + name;
}

// Whether a PATH entry names a folder whatever the current folder is:
// POSIX "/..."; Windows "X:\...", "X:/..." or "\\server\share". "\dir"
// (on the current drive) counts as fixed too; "." and "C:dir" do not.
bool isFixedFolder(const std::string& folder, Style style) {
  if (folder.empty()) return false;
  if (style == posixStyle) return folder[0] == '/';
  if (folder[0] == '\\' || folder[0] == '/') return true;
  return folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
}

// PATH's folders in order. Windows: separated by ";", an entry may stand in
// double quotes (a folder with a ";"), and an empty one means nothing.
// POSIX: separated by ":", an empty entry would mean the current folder.
// An entry that depends on the current folder ("." and the POSIX empty one
// included) is skipped, with a trace line: a program planted in whatever
// folder the run happens to stand in never runs.
std::vector<std::string> pathFolders(const std::string& searchPath, Style style) {
  std::vector<std::string> folders;
  const char listSeparator = style == windowsStyle ? ';' : ':';
  std::string entry;
  bool quoting = false;
  for (size_t i = 0; i <= searchPath.size(); ++i) {
    const bool end = i == searchPath.size();
    const char c = end ? listSeparator : searchPath[i];
    if (style == windowsStyle && c == '"') {
      quoting = !quoting;
      continue;
    }
    if (c == listSeparator && (!quoting || end)) {
      if (isFixedFolder(entry, style)) {
        folders.push_back(entry);
      } else if (style == posixStyle || !entry.empty()) {
        Trace trace("programsearch::candidates");
        trace.setLevel(Trace::levelWarning)
            << "PATH entry '" << entry.c_str() << "' is relative to the current folder: not searched\n";
      }
      entry.clear();
      quoting = false;
      continue;
    }
    entry.push_back(c);
  }
  return folders;
}

// Whether the last part of a path has an extension.
bool hasExtension(const std::string& name, Style style) {
  for (size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return true;
    if (isSeparator(c, style)) return false;
  }
  return false;
}

}  // namespace

std::vector<std::string> candidates(const std::string& name, const std::string& ownFolder,
                                    const std::string& searchPath, Style style, NameForm form) {
  if (name.empty()) return {};
  // "tool.exe:x" would start a stream of a file on Windows.
  if (style == windowsStyle && pathrules::hasStreamColon(String(name.c_str()), pathrules::windowsRules)) {
    Trace trace("programsearch::candidates");
    trace.setLevel(Trace::levelError) << "program '" << name.c_str()
                                      << "' holds a ':' after the drive: no file of a folder is named so\n";
    return {};
  }
  const bool addExe = style == windowsStyle && !hasExtension(name, style);
  if (holdsSeparator(name, style)) {
    // Windows' own start adds ".exe" to a path without an extension. Not to
    // a name ended by a blank: it may be the part of an unquoted
    // "C:\Agent Tools\tool.exe" before its blank, and "C:\Agent.exe" must
    // not run in its place.
    if (addExe && form == wholeName) return {name + ".exe", name};
    return {name};
  }
  const std::string file = addExe ? name + ".exe" : name;
  std::vector<std::string> paths;
  if (!ownFolder.empty()) paths.push_back(inFolder(ownFolder, file, style));
  for (const std::string& folder : pathFolders(searchPath, style)) paths.push_back(inFolder(folder, file, style));
  return paths;
}

bool startableLength(const std::string& path, Style style) {
  return style == posixStyle || path.size() <= maximumWindowsProgramPath;
}

bool startableFolder(const std::string& folder, Style style) {
  if (style == posixStyle) return true;
  const bool closed = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  return folder.size() + (closed ? 0 : 1) <= maximumWindowsProgramPath;
}

std::string folderOf(const std::string& path, Style style) {
  for (size_t i = path.size(); i > 0; --i) {
    if (path[i - 1] == '/' || (style == windowsStyle && path[i - 1] == '\\')) {
      // The root keeps its separator: "/zeb" is in "/", "C:\zeb.exe" in "C:\".
      const bool root = i == 1 || (style == windowsStyle && i == 3 && path[1] == ':');
      return path.substr(0, root ? i : i - 1);
    }
  }
  return "";
}

}  // namespace programsearch
