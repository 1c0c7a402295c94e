// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>

#include "rado/jarray.h"
#include "rado/jstring.h"
#include "support/printers.h"

namespace {

// The copy is made before the source's first byte changes to 'z', so the later check shows that
// the copy keeps "abc" in storage of its own.
TEST(ByteArrayTest, CopyHoldsItsOwnBytes) {
  ByteArray source(3);
  std::memcpy(source.bytes(), "abc", 3);
  ByteArray copy(source);
  *source.at(0) = 'z';
  EXPECT_EQ(copy.size(), 3);
  EXPECT_EQ(std::memcmp(copy.bytes(), "abc", 3), 0);
}

// Each of the four slots reads null until it is assigned. A slot then holds exactly the pointer it
// was given, here the address of a String on the stack.
TEST(ObjectArrayTest, SlotsStartNull) {
  ObjectArray slots(4);
  EXPECT_EQ(slots.length(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i], nullptr);
  String s("x");
  slots[2] = &s;
  EXPECT_EQ(slots[2], &s);
}

// A length of 0 and a length of -1 both give an empty array of either kind, so a negative length
// does not fail.
TEST(ArrayTest, NonPositiveLengthsGiveEmptyArrays) {
  for (int n : {0, -1}) {
    EXPECT_EQ(ObjectArray(n).length(), 0) << n;
    EXPECT_EQ(StringArray(n).length(), 0) << n;
  }
}

// Each element of a new StringArray compares equal to an empty String.
TEST(StringArrayTest, StartsWithEmptyStrings) {
  StringArray a(3);
  ASSERT_EQ(a.length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], String(""));
}

// A copy first shares each element's buffer with the source. Appending "0" to one element of the
// copy gives it its own text, "A=10", while the source still reads "A=1".
TEST(StringArrayTest, CopySharesBuffersUntilAnElementChanges) {
  StringArray source(2);
  source[0] = "A=1";
  source[1] = "B=2";

  StringArray copy(source);
  ASSERT_EQ(copy.length(), 2);
  EXPECT_TRUE(copy[0].sharesBufferWith(source[0]));
  EXPECT_TRUE(copy[1].sharesBufferWith(source[1]));

  copy[0].append("0");
  EXPECT_EQ(copy[0], String("A=10"));
  EXPECT_EQ(source[0], String("A=1"));
}

// Assignment takes the source's length, so the 5 becomes 2. Assigning an array to itself keeps its
// elements, and assigning a default array leaves length 0.
TEST(StringArrayTest, AssignmentReplacesTheElements) {
  StringArray source(2);
  source[0] = "one";
  source[1] = "two";
  StringArray target(5);
  target = source;
  ASSERT_EQ(target.length(), 2);
  EXPECT_EQ(target[1], String("two"));
  target = target;
  EXPECT_EQ(target[0], String("one"));
  target = StringArray();
  EXPECT_EQ(target.length(), 0);
}

}  // namespace
