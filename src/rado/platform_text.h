// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_TEXT_H
#define RADO_PLATFORM_TEXT_H

#include <string>

// Text-encoding service: the program's text is narrow, one byte a character,
// as the system's narrow calls take it (on Windows the ANSI code page). A
// text file that starts with the UTF-8 byte-order mark holds UTF-8: its lines
// are made narrow text as they are read, and a file written from one is
// written as UTF-8 again. POSIX takes bytes as they are, in both directions.
namespace platform {

enum class TextConversion {
  done,
  notUtf8,        // the bytes are no valid UTF-8
  notInCodePage,  // a character that the narrow text (the ANSI code page) cannot hold
};

// The narrow text of a line of a UTF-8 file (without its line end).
// narrow is set only when the conversion is done.
[[nodiscard]] TextConversion narrowFromUtf8(const std::string& utf8, std::string* narrow);

// The UTF-8 form of narrow text, for a file written as UTF-8; every narrow
// character has one.
std::string utf8FromNarrow(const std::string& narrow);

}  // namespace platform

#endif
