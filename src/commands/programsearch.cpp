// SPDX-License-Identifier: Apache-2.0
#include "commands/programsearch.h"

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

// PATH's folders in order. Windows: separated by ";", an entry may stand in
// double quotes (a folder with a ";"), and an empty one means nothing.
// POSIX: separated by ":", an empty entry means the current folder.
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
      if (style == posixStyle) {
        folders.push_back(entry.empty() ? "." : entry);
      } else if (!entry.empty()) {
        folders.push_back(entry);
      }
      entry.clear();
      quoting = false;
      continue;
    }
    entry.push_back(c);
  }
  return folders;
}

}  // namespace

std::vector<std::string> candidates(const std::string& name, const std::string& ownFolder,
                                    const std::string& searchPath, Style style) {
  if (name.empty()) return {};
  if (holdsSeparator(name, style)) return {name};
  const std::string file = style == windowsStyle && name.find('.') == std::string::npos ? name + ".exe" : name;
  std::vector<std::string> paths;
  if (!ownFolder.empty()) paths.push_back(inFolder(ownFolder, file, style));
  for (const std::string& folder : pathFolders(searchPath, style)) paths.push_back(inFolder(folder, file, style));
  return paths;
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
