// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "rado/jstring.h"
#include "rado/jvector.h"
#include "support/printers.h"

namespace {

// Heap strings that outlive the vectors holding them, as callers keep them.
class VectorTest : public ::testing::Test {
 protected:
  // Vectors hold raw pointers, so each String stays owned by the fixture and outlives any vector
  // that points at it, including after removal.
  String* make(const char* text) {
    owned_.push_back(std::make_unique<String>(text));
    return owned_.back().get();
  }

 private:
  // Frees every String made in the test when the fixture is destroyed.
  std::vector<std::unique_ptr<String>> owned_;
};

TEST_F(VectorTest, GrowthFromTheDefaultCapacity) {
  struct Case {
    int added;
    int capacity;
  };
  // With increment 0 the capacity doubles when full. 64 elements fit, the 65th makes it 128 and
  // the 129th makes it 256. addElement returns the new size, i + 1.
  const Case cases[] = {{0, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 256}};
  for (const Case& c : cases) {
    Vector v(64, 0);
    for (int i = 0; i < c.added; ++i) EXPECT_EQ(v.addElement(make("x")), i + 1);
    EXPECT_EQ(v.capacity(), c.capacity) << c.added << " elements";
    EXPECT_EQ(v.size(), c.added);
  }
}

// The next capacity would pass INT_MAX: 1 + INT_MAX, or 2 + (INT_MAX - 1) = INT_MAX + 1.
// addElement then returns the old size, and neither size nor capacity changes.
TEST_F(VectorTest, GrowthPastTheLargestIntLeavesTheVectorUnchanged) {
  const struct {
    int initial;
    int increment;
  } cases[] = {{1, INT_MAX}, {2, INT_MAX - 1}};
  for (const auto& c : cases) {
    Vector v(c.initial, c.increment);
    for (int i = 0; i < c.initial; ++i) EXPECT_EQ(v.addElement(make("x")), i + 1);
    String* refused = make("refused");
    EXPECT_EQ(v.addElement(refused), c.initial) << c.increment;
    EXPECT_EQ(v.size(), c.initial);
    EXPECT_EQ(v.capacity(), c.initial);
    // The refused pointer must not have been stored in the last slot.
    EXPECT_NE(v.elementAt(c.initial - 1), refused);
  }
}

// Each element keeps its pointer and position across the copies made as the vector grows.
TEST_F(VectorTest, ElementsSurviveGrowthInOrder) {
  Vector v;
  std::vector<String*> added;
  for (int i = 0; i < 130; ++i) {
    added.push_back(make("e"));
    v.addElement(added.back());
  }
  for (int i = 0; i < 130; ++i) EXPECT_EQ(v.elementAt(i), added[i]);
}

// An initial capacity of 0 becomes 64, and a negative increment counts as 0, so growth doubles.
TEST_F(VectorTest, ConstructorArgumentsAreClamped) {
  Vector small(0, -5);
  EXPECT_EQ(small.capacity(), 64);
  for (int i = 0; i < 65; ++i) small.addElement(make("x"));
  EXPECT_EQ(small.capacity(), 128);  // negative increment counts as 0: doubling

  Vector stepped(2, 3);
  for (int i = 0; i < 6; ++i) stepped.addElement(make("x"));
  // With increment 3, the third add grows the capacity from 2 to 5 and the sixth grows it from 5
  // to 8.
  EXPECT_EQ(stepped.capacity(), 8);  // 2, 5, 8
}

// Indexes below 0 or at or past size are ignored: elementAt gives null, while setElementAt and
// removeElementAt do nothing. The "z" strings stay owned by the fixture.
TEST_F(VectorTest, OutOfRangeIndexesAreIgnored) {
  Vector v;
  String* a = make("a");
  v.addElement(a);
  for (int index : {-1, 1, 100}) {
    EXPECT_EQ(v.elementAt(index), nullptr) << index;
    v.setElementAt(make("z"), index);
    v.removeElementAt(index);
    EXPECT_EQ(v.size(), 1) << index;
    EXPECT_EQ(v.elementAt(0), a) << index;
  }
}

TEST_F(VectorTest, RemovalClosesTheGapAndLeavesTheObjectAlive) {
  Vector v;
  String* a = make("a");
  String* b = make("b");
  String* c = make("c");
  v.addElement(a);
  v.addElement(b);
  v.addElement(c);

  // Removing index 0 shifts b and c down one place, and the old last index then reads as null.
  v.removeElementAt(0);
  EXPECT_EQ(v.size(), 2);
  EXPECT_EQ(v.elementAt(0), b);
  EXPECT_EQ(v.elementAt(1), c);
  EXPECT_EQ(v.elementAt(2), nullptr);
  EXPECT_EQ(*a, String("a"));  // still a live object

  // Removing the last index shifts nothing.
  v.removeElementAt(1);
  EXPECT_EQ(v.size(), 1);
  EXPECT_EQ(v.elementAt(0), b);
}

TEST_F(VectorTest, SetElementAtReplacesThePointer) {
  Vector v;
  v.addElement(make("a"));
  String* b = make("b");
  v.setElementAt(b, 0);
  EXPECT_EQ(v.elementAt(0), b);
  EXPECT_EQ(v.size(), 1);
}

// Seventy-one elements force growth, so the copy's capacity is checked after that growth too.
TEST_F(VectorTest, CopiesShareElementsButNotStorage) {
  Vector source;
  String* a = make("a");
  source.addElement(a);
  for (int i = 0; i < 70; ++i) source.addElement(make("x"));

  // The copy points at the same Strings but has its own array, so adding to or removing from the
  // copy leaves the source's size and order alone.
  Vector copy(source);
  EXPECT_EQ(copy.capacity(), source.capacity());
  EXPECT_EQ(copy.size(), 71);
  EXPECT_EQ(copy.elementAt(0), a);

  copy.addElement(make("y"));
  copy.removeElementAt(0);
  EXPECT_EQ(source.size(), 71);
  EXPECT_EQ(source.elementAt(0), a);

  // clone returns a new Object that the caller owns. The unique_ptr deletes it, and the cast to
  // Vector is needed to reach the elements.
  std::unique_ptr<Object> cloned(source.clone());
  Vector* clone = static_cast<Vector*>(cloned.get());
  EXPECT_EQ(clone->size(), 71);
  EXPECT_EQ(clone->elementAt(0), a);
  EXPECT_STREQ(clone->getClass()->name, "Object");
}

TEST_F(VectorTest, StringVectorGivesStrings) {
  StringVector v;
  v.addElement(make("first"));
  v.addElement(make("second"));
  // StringVector's elementAt returns a String pointer, so it can be dereferenced without a cast.
  EXPECT_EQ(*v.elementAt(1), String("second"));
  EXPECT_EQ(v.elementAt(2), nullptr);
}

}  // namespace
