// SPDX-License-Identifier: Apache-2.0
#include "rado/jpathrules.h"

#include <cstddef>
#include <vector>

#include "rado/jfile.h"

namespace pathrules {

namespace {

// The backslash is a separator only under Windows rules; on POSIX it is a character of a name.
bool isSeparator(char16_t c, Rules rules) { return c == u'/' || (rules == windowsRules && c == u'\\'); }

// Only ASCII letters count as drive letters.
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "C:" followed by anything counts, "C:x" included; "1:" does not.
bool hasDrive(const String& path) {
  return path.length() >= 2 && isLetter(path.charAt(0)) && path.charAt(1) == u':';
}

// The end of "\\server\share": the index of the separator after the share,
// or the path's length.
int shareRootLength(const String& path) {
  // Starts after the two leading separators. For "\\srv\share\x" the first field stops at 5 and
  // steps to 6, the second stops at 11, and 12 comes back; for "\\srv\share" both fields run to
  // 11, the length.
  int i = 2;
  for (int field = 0; field < 2; ++field) {
    while (i < path.length() && !isSeparator(path.charAt(i), windowsRules)) ++i;
    if (field == 0 && i < path.length()) ++i;
  }
  return i < path.length() ? i + 1 : i;
}

// ASCII A-Z and Latin-1 0xC0 to 0xDE map to lower case by adding 32; 0xD7 is skipped because it is
// not a letter.
char16_t foldCase(char16_t c) {
  const bool latinCapital = c >= 0xC0 && c <= 0xDE && c != 0xD7;
  return (c >= u'A' && c <= u'Z') || latinCapital ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

Rules hostRules() { return File::separatorChar == u'\\' ? windowsRules : posixRules; }

int rootLength(const String& path, Rules rules) {
  if (path.length() == 0) return 0;
  if (rules == posixRules) return path.charAt(0) == u'/' ? 1 : 0;
  // Two leading separators are tested before one, so a share root is not taken for the single "\"
  // root.
  if (path.length() >= 2 && isSeparator(path.charAt(0), rules) && isSeparator(path.charAt(1), rules)) {
    return shareRootLength(path);
  }
  if (isSeparator(path.charAt(0), rules)) return 1;
  // "C:\x" gives 3 and "C:x" gives 2, the drive-relative form.
  if (hasDrive(path)) return path.length() >= 3 && isSeparator(path.charAt(2), rules) ? 3 : 2;
  return 0;
}

String withDotsResolved(const String& path, Rules rules) {
  const int root = rootLength(path, rules);
  // "X:" alone is the drive's current folder: ".." may climb above it.
  const bool absolute = root > 0 && !(rules == windowsRules && root == 2 && hasDrive(path));
  std::vector<String> parts;
  bool dots = false;
  int start = root;
  // The run to i == length treats the end of the text as one more separator, so the last part is
  // handled like the others.
  for (int i = root; i <= path.length(); ++i) {
    if (i < path.length() && !isSeparator(path.charAt(i), rules)) continue;
    // Empty parts from doubled separators are skipped, as "." is, so "a//b/." keeps just a and b.
    const String part = i > start ? path.substring(start, i - 1) : String();
    start = i + 1;
    if (part == String(u".")) {
      dots = true;
    } else if (part == String(u"..")) {
      dots = true;
      // "a/../../b" becomes "../b": the first ".." removes a, the second finds nothing to remove
      // and stays because the path is relative; on an absolute path it is dropped.
      if (!parts.empty() && parts.back() != String(u"..")) {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);  // a relative path may climb above its start
      }
    } else if (part.length() > 0) {
      parts.push_back(part);
    }
  }
  // A path with no "." or ".." comes back as written, doubled separators and "/" included.
  if (!dots) return path;
  // The root keeps its own separators as written; the parts after it are joined with the rules'
  // separator, so "C:/a/./b" under Windows gives "C:/a\b".
  String resolved = path.substring(0, root - 1);
  const char16_t separator = rules == windowsRules ? u'\\' : u'/';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) resolved.append(separator);
    resolved.append(parts[i]);
  }
  // A relative path that resolves to nothing, such as "a/..", becomes ".".
  if (resolved.length() == 0) resolved.append(u'.');
  return resolved;
}

bool hasStreamColon(const String& path, Rules rules) {
  if (rules == posixRules) return false;
  int from = 0;
  // "\\?\X:\..." and "\\.\X:\...": the drive follows the prefix.
  if (path.startsWith(u"\\\\?\\") || path.startsWith(u"\\\\.\\")) from = 4;
  // "C:\a:b" skips the drive's colon and finds the one at 4, so it holds a stream colon.
  if (hasDrive(path.substring(from))) from += 2;
  return path.indexOf(u':', from) >= 0;
}

bool namesDevice(const String& path, Rules rules) {
  if (rules == posixRules) return false;
  if (path.startsWith(u"\\\\.\\") || path.startsWith(u"//./")) return true;
  int start = path.length();
  while (start > 0 && !isSeparator(path.charAt(start - 1), rules) && !(start == 2 && hasDrive(path))) --start;
  String stem = comparableName(path.substring(start), rules);
  const int dot = stem.indexOf(u'.');
  // The extension is cut at the first dot, then blanks before it go: "nul .txt" becomes "nul " and
  // then "nul".
  if (dot >= 0) stem = stem.substring(0, dot - 1);
  while (stem.length() > 0 && stem.charAt(stem.length() - 1) == u' ') stem.removeFrom(stem.length() - 1);
  static const char16_t* const names[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (const char16_t* name : names) {
    if (stem.equalsIgnoreCase(String(name))) return true;
  }
  if (stem.length() != 4 || stem.charAt(3) < u'0' || stem.charAt(3) > u'9') return false;
  // substring takes an inclusive end, so 0..2 is the three letters before the digit.
  return stem.substring(0, 2).equalsIgnoreCase(String(u"COM")) ||
         stem.substring(0, 2).equalsIgnoreCase(String(u"LPT"));
}

String comparableName(const String& name, Rules rules) {
  if (rules == posixRules) return name;
  int end = name.length();
  while (end > 0 && (name.charAt(end - 1) == u'.' || name.charAt(end - 1) == u' ')) --end;
  return end == name.length() ? name : name.substring(0, end - 1);
}

bool sameCharacter(char16_t a, char16_t b, Rules rules) {
  // Under Windows "É" and "é" match through foldCase; under POSIX only equal characters do.
  return a == b || (rules == windowsRules && foldCase(a) == foldCase(b));
}

bool sameName(const String& a, const String& b, Rules rules) {
  if (rules == posixRules) return a == b;
  const String first = comparableName(a, rules);
  const String second = comparableName(b, rules);
  // After trimming, "Readme.TXT." and "README.txt" have the same length and match letter by letter
  // under Windows rules.
  if (first.length() != second.length()) return false;
  for (int i = 0; i < first.length(); ++i) {
    if (!sameCharacter(first.charAt(i), second.charAt(i), rules)) return false;
  }
  return true;
}

bool endsWithDotOrBlank(const String& name) {
  // An empty name has no last character, so false.
  if (name.length() == 0) return false;
  const char16_t last = name.charAt(name.length() - 1);
  return last == u'.' || last == u' ';
}

}  // namespace pathrules
