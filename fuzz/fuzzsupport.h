// SPDX-License-Identifier: Apache-2.0
#ifndef FUZZ_FUZZSUPPORT_H
#define FUZZ_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rado/jstring.h"
#include "rado/trace.h"

// Helpers shared by the fuzz targets.
namespace fuzz {

// Stops the run with the input saved by libFuzzer when a property fails.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

// The trace off and the message log thrown away: the targets run millions
// of times, and what they check is not the trace.
inline void quietDiagnostics() {
  Trace::setTraceThreshold(100);
  Trace::setLogPath("/dev/null");
}

inline std::string bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Each byte one character, as the program reads its files; a NUL byte ends
// the text, as it ends every line the program takes from a file.
inline String narrowText(const std::string& text) { return String(text.c_str()); }

// Every two bytes one 16-bit character, so that characters above 255 and
// NUL characters inside a String are reached too.
inline String wideText(const std::string& text) {
  std::u16string wide;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(text[i]) | static_cast<uint8_t>(text[i + 1]) << 8));
  }
  return String(wide.data(), static_cast<int>(wide.size()));
}

// The pieces of the input between separator bytes.
inline std::vector<std::string> pieces(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

inline std::u16string units(const String& text) { return std::u16string(text.chars(), text.length()); }

// A scratch folder of the process, made once; each target keeps its files
// there.
std::string scratchDirectory();

// The lines of a text file as every reader of the program must take them,
// written out here on their own as the rule says, not as the reader does
// it: split at LF, each line without its LF and one CR before it, the
// file's first UTF-8 byte-order mark dropped. False, for a file that must
// be refused whole or at that line, when a line with its LF is longer than
// 1023 bytes, holds a 0 byte, a CR that is not its line end, or a
// byte-order mark after the file's first bytes, or when the file starts as
// UTF-16 does (FF FE or FE FF). lines then holds the lines before it.
bool textLines(const std::string& bytes, std::vector<std::string>* lines);

}  // namespace fuzz

#endif
