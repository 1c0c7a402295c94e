// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_text.h"

#include <windows.h>

namespace platform {

namespace {

// The text in UTF-16 from code page cp; false when its bytes are not valid
// there (MB_ERR_INVALID_CHARS, which the ANSI code pages ignore).
bool toWide(UINT cp, DWORD flags, const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(cp, flags, text.data(), length, nullptr, 0);
  if (size <= 0) return false;
  wide->resize(static_cast<size_t>(size));
  return MultiByteToWideChar(cp, flags, text.data(), length, &(*wide)[0], size) == size;
}

// The UTF-16 text in code page cp; for the ANSI code page false when a
// character has no byte of its own there: no default character and no
// best fit (a "Ã" for "Ā" would name another file).
bool fromWide(UINT cp, const std::wstring& wide, std::string* text) {
  text->clear();
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  const bool utf8 = cp == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  const int size = WideCharToMultiByte(cp, flags, wide.data(), length, nullptr, 0, nullptr, used);
  if (size <= 0 || usedDefault) return false;
  text->resize(static_cast<size_t>(size));
  return WideCharToMultiByte(cp, flags, wide.data(), length, &(*text)[0], size, nullptr, used) == size &&
         !usedDefault;
}

}  // namespace

TextConversion narrowFromUtf8(const std::string& utf8, std::string* narrow) {
  std::wstring wide;
  if (!toWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, &wide)) return TextConversion::notUtf8;
  std::string converted;
  if (!fromWide(GetACP(), wide, &converted)) return TextConversion::notInCodePage;
  *narrow = converted;
  return TextConversion::done;
}

std::string utf8FromNarrow(const std::string& narrow) {
  std::wstring wide;
  std::string utf8;
  // Every byte of an ANSI code page has a character, and every character a
  // UTF-8 form; a failure here would be the system's own.
  if (!toWide(GetACP(), 0, narrow, &wide) || !fromWide(CP_UTF8, wide, &utf8)) return narrow;
  return utf8;
}

}  // namespace platform
