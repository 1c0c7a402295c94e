// SPDX-License-Identifier: Apache-2.0
#include "rado/jinteger.h"

#include <cstdint>

#include "rado/jcharacter.h"

String Integer::toString() const { return String::valueOf(value_); }

const Class* Integer::getClass() const { RADO_CLASS_RECORD("Integer"); }

String Integer::toString(int value, int radix) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  String text;
  if (value < 0) {
    text.append(u'-');
    // The minus is taken in unsigned arithmetic, so -2147483648 gives the magnitude 2147483648
    // without overflow.
    magnitude = 0u - magnitude;
  }
  return text.append(String::valueOf(magnitude, radix));
}

int Integer::parseInt(const String& s, int radix) {
  int pos = 0;
  bool negative = false;
  if (s.charAt(pos) == u'-') {
    negative = true;
    ++pos;
  }
  // Unsigned arithmetic gives the 32-bit wrap-around without overflow.
  uint32_t result = 0;
  // Only '0' to '9' continue the loop, so letters end the number even when the radix is above ten.
  for (char16_t ch = s.charAt(pos); ch >= u'0' && ch <= u'9'; ch = s.charAt(++pos)) {
    int digit = Character::digit(ch, radix);
    if (digit < 0) break;  // a decimal digit that the radix does not have
    result = result * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
  }
  // The sign is applied last, so "-12" gives 12 and then -12.
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}
