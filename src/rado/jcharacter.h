// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JCHARACTER_H
#define RADO_JCHARACTER_H

#include "rado/jobject.h"
#include "rado/jstring.h"

// One 16-bit character as an object, and the digit conversions.
class Character : public Object {
 public:
  explicit Character(char16_t c) : value_(c) {}

  char16_t charValue() const { return value_; }

  bool equals(const Object* other) const override;
  int hashCode() const override;
  String toString() const override;

  // The digit-th character of "0123456789abcdefghijklmnopqrstuvwxyz"; 0 when
  // radix is outside 2-36 or digit outside 0-35.
  static char16_t forDigit(int digit, int radix);
  // Value of ch as a digit of radix, or -1. Latin digits and letters serve
  // every radix up to 36; radix 10 also knows the other scripts' decimal
  // digits.
  static int digit(char16_t ch, int radix);

 private:
  char16_t value_;
};

// Record named "Character", filled before main; no object reports it.
extern const Class* const characterClass;

#endif
