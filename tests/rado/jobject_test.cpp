// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "rado/jobject.h"
#include "rado/jreferencecount.h"
#include "rado/jstring.h"

namespace {

// getClass returns one record per class, compared by pointer, whose name is the class name.
// isSameClass is false for a null argument.
TEST(ObjectTest, ClassRecordIsStableAndComparedByPointer) {
  Object a, b;
  String s1("x"), s2("y");
  EXPECT_EQ(a.getClass(), b.getClass());
  EXPECT_STREQ(a.getClass()->name, "Object");
  EXPECT_STREQ(s1.getClass()->name, "String");
  EXPECT_TRUE(s1.isSameClass(&s2));
  EXPECT_FALSE(s1.isSameClass(&a));
  EXPECT_FALSE(a.isSameClass(nullptr));
}

// The base behaviours: equals is identity, clone gives null, and toString is "Object@" followed by
// 8 hex digits of hashCode.
TEST(ObjectTest, DefaultsAreIdentityNullCloneAndAddressName) {
  Object a, b;
  EXPECT_TRUE(a.equals(&a));
  EXPECT_FALSE(a.equals(&b));
  EXPECT_EQ(a.clone(), nullptr);
  String text = a.toString();
  std::string narrow = text.toMultiByte();
  ASSERT_EQ(narrow.size(), std::string("Object@").size() + 8);
  EXPECT_EQ(narrow.substr(0, 7), "Object@");
  char expected[9];
  // The hash is cast to unsigned so that even a negative value prints as exactly 8 uppercase hex
  // digits, with no sign.
  snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(a.hashCode()));
  EXPECT_EQ(narrow.substr(7), expected);
}

// reset starts the counter at 1. Copy construction and copy assignment each add one to the one
// shared counter (3 in all), and destroying the copies brings it back to 1.
TEST(ReferenceCountTest, CopiesShareOneCounter) {
  ReferenceCount first;
  first.reset();
  EXPECT_EQ(first.value(), 1);
  {
    ReferenceCount a(first);
    ReferenceCount b;
    b = first;
    EXPECT_EQ(first.value(), 3);
  }
  EXPECT_EQ(first.value(), 1);
}

TEST(ReferenceCountTest, NullCounterNeverDropsBelowOne) {
  // Default-constructed counters all count into the global nullReferenceCount, so the test records
  // it before and compares after.
  int32_t before = nullReferenceCount;
  {
    ReferenceCount a;
    ReferenceCount b(a);
    EXPECT_EQ(nullReferenceCount, before + 2);
  }
  EXPECT_EQ(nullReferenceCount, before);
}

// The sanitizer's own vptr check would otherwise catch the defect first.
__attribute__((no_sanitize("vptr"))) void destroyTwice() {
  alignas(Object) unsigned char storage[sizeof(Object)];
  // Placement new into a local buffer means no delete ever runs; only the two explicit destructor
  // calls act on the object.
  Object* o = new (storage) Object();
  o->Object::~Object();
  o->Object::~Object();
}

// The process must die with a message that contains "thisObject == this".
TEST(ObjectDeathTest, DestroyingTwiceTripsTheCheck) { EXPECT_DEATH(destroyTwice(), "thisObject == this"); }

TEST(ReferenceCountDeathTest, ReleasingAFreedCounterTripsTheCheck) {
  // After reset the count is 1. The first release brings it to 0, and the second must abort with
  // "refcnt != 0".
  EXPECT_DEATH(
      {
        ReferenceCount r;
        r.reset();
        r.release();
        r.release();
      },
      "refcnt != 0");
}

}  // namespace
