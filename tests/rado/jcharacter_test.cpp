// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "rado/jcharacter.h"
#include "rado/jstring.h"
#include "rado/jvector.h"
#include "support/printers.h"

namespace {

// Character::digit returns -1 for a radix outside 2 to 36 (1 and 37 here), for a letter past the
// radix ('g' in radix 16), and for any char that is not a digit. Some code points above 0x7F count
// as digits in radix 10 only, as 0x0665 shows, while 0xFF10 gives -1.
TEST(CharacterTest, Digit) {
  struct Case {
    char16_t ch;
    int radix;
    int value;
  };
  const Case cases[] = {
      {u'7', 10, 7},   {u'f', 16, 15},  {u'F', 16, 15},   {u'g', 16, -1},  {u'z', 36, 35},   {u'Z', 36, 35},
      {u'7', 1, -1},   {u'7', 37, -1},  {u'7', 8, 7},     {u'8', 8, -1},   {u'a', 10, -1},   {u' ', 10, -1},
      {u'-', 16, -1},  {0x0665, 10, 5}, {0x0665, 16, -1}, {0x0660, 10, 0}, {0x0669, 10, 9},  {0x066A, 10, -1},
      {0x06F3, 10, 3}, {0x0E59, 10, 9}, {0x0F20, 10, 0},  {0x0F29, 10, 9}, {0x0F2A, 10, -1}, {0xFF10, 10, -1},
  };
  for (const Case& c : cases) {
    // The failure message prints the code point in hex and then switches the stream back to
    // decimal for the radix.
    EXPECT_EQ(Character::digit(c.ch, c.radix), c.value)
        << std::hex << "U+" << static_cast<int>(c.ch) << std::dec << " radix " << c.radix;
  }
}

// forDigit returns 0 when the digit is negative or not below the radix, and when the radix is
// outside 2 to 36 (40 and 1). Digits above 9 become lowercase letters, so 11 in radix 16 gives
// 'b'.
TEST(CharacterTest, ForDigit) {
  struct Case {
    int digit;
    int radix;
    char16_t ch;
  };
  const Case cases[] = {
      {11, 16, u'b'}, {5, 40, 0}, {5, 1, 0}, {0, 2, u'0'}, {35, 36, u'z'}, {36, 36, 0}, {-1, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Character::forDigit(c.digit, c.radix), c.ch) << c.digit << " radix " << c.radix;
  }
}

// equals compares char values and is false for null. hashCode is the char value itself, 0x61 for
// 'a' and 0xFFFF for the top value. clone returns null, and getClass reports "Object" while
// characterClass is named "Character".
TEST(CharacterTest, ObjectOperations) {
  Character a(u'a'), a2(u'a'), b(u'b');
  EXPECT_EQ(a.charValue(), u'a');
  EXPECT_TRUE(a.equals(&a2));
  EXPECT_FALSE(a.equals(&b));
  EXPECT_FALSE(a.equals(nullptr));
  EXPECT_EQ(a.hashCode(), 0x61);
  EXPECT_EQ(Character(0xFFFF).hashCode(), 0xFFFF);
  EXPECT_EQ(a.toString(), String("a"));
  EXPECT_EQ(a.clone(), nullptr);
  EXPECT_STREQ(a.getClass()->name, "Object");
  EXPECT_STREQ(characterClass->name, "Character");
}

// isSameClass puts a Vector in the same class as a Character, yet equals still rejects the Vector,
// and a plain Object too.
TEST(CharacterTest, EqualsRefusesOtherClassesThatReportObject) {
  Character c(u'a');
  Vector v;
  Object plain;
  EXPECT_TRUE(c.isSameClass(&v));
  EXPECT_FALSE(c.equals(&v));
  EXPECT_FALSE(c.equals(&plain));
}

}  // namespace
