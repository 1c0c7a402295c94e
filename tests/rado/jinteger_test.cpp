// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>

#include "rado/jinteger.h"
#include "rado/jstring.h"
#include "support/printers.h"

namespace {

// parseInt accepts only a leading '-' as a sign, reads digits of the radix until the first other
// character, and gives 0 when no digit is read. Overflow wraps modulo 2^32: 2147483648 becomes
// INT_MIN, and 4294967297 = 2^32 + 1 becomes 1. Letters never count as digits, even in radix 16.
TEST(IntegerTest, ParseInt) {
  struct Case {
    const char16_t* text;
    int radix;
    int value;
  };
  const Case cases[] = {
      {u"123", 10, 123},
      {u"-42", 10, -42},
      {u"12ab", 10, 12},
      {u" 7", 10, 0},
      {u"+7", 10, 0},
      {u"", 10, 0},
      {u"-", 10, 0},
      {u"--5", 10, 0},
      {u"007", 10, 7},
      {u"2147483647", 10, INT_MAX},
      {u"-2147483648", 10, INT_MIN},
      {u"2147483648", 10, INT_MIN},  // wraps around
      {u"4294967297", 10, 1},
      {u"\u0665", 10, 0},  // only Latin digits are read
      {u"1f", 16, 1},      // letters end the number
      {u"101", 2, 5},
      {u"129", 8, 10},  // a digit the radix lacks ends the number
  };
  for (const Case& c : cases) {
    // Streams the input text after a failed check, so the failing case can be identified.
    EXPECT_EQ(Integer::parseInt(String(c.text), c.radix), c.value) << String(c.text).toMultiByte();
  }
}

// Digits above 9 are lowercase letters, and a negative value gets a '-' in front. INT_MIN, whose
// magnitude no int can hold, must still come out in full, for example as 1 followed by 31 zeros in
// radix 2.
TEST(IntegerTest, ToStringInAnyRadix) {
  struct Case {
    int value;
    int radix;
    const char* text;
  };
  const Case cases[] = {
      {-255, 16, "-ff"},
      {0, 2, "0"},
      {5, 2, "101"},
      {35, 36, "z"},
      {-36, 36, "-10"},
      {INT_MIN, 10, "-2147483648"},
      {INT_MIN, 2, "-10000000000000000000000000000000"},
      {INT_MAX, 16, "7fffffff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Integer::toString(c.value, c.radix), String(c.text)) << c.value << " radix " << c.radix;
  }
}

TEST(IntegerTest, BoxedValue) {
  Integer boxed(-17);
  EXPECT_EQ(boxed.intValue(), -17);
  EXPECT_EQ(boxed.toString(), String("-17"));
  EXPECT_STREQ(boxed.getClass()->name, "Integer");
  // All Integers share one class record: the pointers compare equal.
  EXPECT_EQ(boxed.getClass(), Integer(3).getClass());
}

}  // namespace
