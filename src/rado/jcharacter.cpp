// SPDX-License-Identifier: Apache-2.0
#include "rado/jcharacter.h"

namespace {

const Class characterClassRecord = {"Character"};

// First characters of the blocks of ten decimal digits, searched in order.
const char16_t decimalBlocks[] = {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66,
                                  0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20};

}  // namespace

const Class* const characterClass = &characterClassRecord;

// Character shares the "Object" record with many classes, so the record alone
// does not prove that other is a Character.
bool Character::equals(const Object* other) const {
  if (!isSameClass(other)) return false;
  const Character* c = dynamic_cast<const Character*>(other);
  return c != nullptr && c->value_ == value_;
}

int Character::hashCode() const { return static_cast<int>(value_); }

String Character::toString() const { return String(&value_, 1); }

char16_t Character::forDigit(int digit, int radix) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (radix < 2 || radix > 36 || digit < 0 || digit > 35) return 0;
  return static_cast<char16_t>(digits[digit]);
}

int Character::digit(char16_t ch, int radix) {
  int value = -1;
  if (ch >= u'0' && ch <= u'9') {
    value = ch - u'0';
  } else if (ch >= u'A' && ch <= u'Z') {
    value = ch - u'A' + 10;
  } else if (ch >= u'a' && ch <= u'z') {
    value = ch - u'a' + 10;
  }
  if (value >= 0) return (radix < 2 || radix > 36 || value >= radix) ? -1 : value;
  if (radix != 10) return -1;
  for (char16_t first : decimalBlocks) {
    if (ch >= first && ch < first + 10) return ch - first;
  }
  return -1;
}
