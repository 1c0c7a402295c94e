// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_PRINTERS_H
#define ZEB_TESTS_SUPPORT_PRINTERS_H

#include <ostream>

#include "rado/jstring.h"

// Lets GoogleTest print String values in failure messages.
inline void PrintTo(const String& s, std::ostream* os) {
  *os << '"';
  for (int i = 0; i < s.length(); ++i) {
    char16_t c = s.charAt(i);
    if (c >= 32 && c < 127) {
      *os << static_cast<char>(c);
    } else {
      *os << "\\u" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  *os << '"';
}

#endif
