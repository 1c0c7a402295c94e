// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <string>

#include "rado/jstring.h"
#include "support/portable.h"
#include "support/printers.h"

namespace {

// Tests String, a UTF-16 text whose copies share one buffer until either side edits it. Capacity
// rounds the length plus one up to steps of 128. The narrow form maps each char to one byte and
// gives "" when that cannot be done. Searches, substrings, removes and inserts ignore out-of-range
// positions. Trimming, case-insensitive comparison, number formatting and hashing are checked
// against fixed results. HugeNarrowText maps one 1 MiB block many times, so a narrow text over
// 2^31 bytes costs little memory.
std::string narrow(const String& s) { return s.toMultiByte(); }

TEST(StringTest, NullAndEmptyConstruction) {
  EXPECT_EQ(String().length(), 0);
  EXPECT_EQ(String().capacity(), 128);
  EXPECT_EQ(String(static_cast<const char*>(nullptr)).length(), 0);
  // A null pointer of either width is expected to give the same empty String with capacity 128.
  EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)).capacity(), 128);
  EXPECT_EQ(String(u"abc", 0).length(), 0);
  EXPECT_EQ(String(u"abc", 2), String("ab"));
  // Asking for 10 chars of "abc" is expected to stop at the terminator.
  EXPECT_EQ(String(u"abc", 10), String("abc"));
}

TEST(StringTest, CopiesShareUntilEitherSideWrites) {
  using Op = void (*)(String&);
  // Each op changes " Hello " in some way. The loop checks that the edited side gets its own
  // buffer and the other keeps the old text, both after copy construction and after assignment.
  const Op ops[] = {
      [](String& s) { s.append(u'!'); },  [](String& s) { s.setCharAt(0, u'X'); },
      [](String& s) { s.toLowerCase(); }, [](String& s) { s.trim(); },
      [](String& s) { s.remove(0, 0); },  [](String& s) { s.insert(0, u"pre"); },
  };
  for (Op op : ops) {
    String a(" Hello ");
    String b(a);
    EXPECT_TRUE(a.sharesBufferWith(b));
    op(a);
    EXPECT_FALSE(a.sharesBufferWith(b));
    EXPECT_EQ(b, String(" Hello "));

    String c(" Hello ");
    String d;
    d = c;
    op(d);
    EXPECT_EQ(c, String(" Hello "));
  }
}

TEST(StringTest, NoOpEditsKeepTheArrayShared) {
  String a("abc");
  String b(a);
  // Every edit in this chain is expected to leave "abc" unchanged (an empty append, ranges past
  // the end, an already trimmed right side), so the buffer stays shared.
  a.append(u"").remove(2, 5).trimRight().insert(7, u"x").setCharAt(1, 0);
  EXPECT_TRUE(a.sharesBufferWith(b));
}

TEST(StringTest, LastSharerFreesTheArray) {
  // The sanitizer run reports a leak if the array outlives its sharers.
  String* a = new String("shared text");
  String* b = new String(*a);
  // Deleting one sharer must leave the other's text intact.
  delete a;
  EXPECT_EQ(*b, String("shared text"));
  delete b;
}

TEST(StringTest, CapacityGrowsInSteps) {
  std::string s127(127, 'x');
  std::string s128(128, 'x');
  // Capacity is expected to be length plus one for the terminator, rounded up to 128. So 127 needs
  // 128, 128 needs 129 and gets 256, and 1000 appends need 1001 and get 1024.
  EXPECT_EQ(String(s127.c_str()).capacity(), 128);
  EXPECT_EQ(String(s128.c_str()).capacity(), 256);
  String grow(s127.c_str());
  grow.append(u'y');
  EXPECT_EQ(grow.capacity(), 256);
  EXPECT_EQ(grow.length(), 128);
  String big;
  for (int i = 0; i < 1000; ++i) big.append(u'z');
  EXPECT_EQ(big.capacity(), 1024);
}

TEST(StringTest, AppendToItselfDoubles) {
  std::string s100(100, 'a');
  String s(s100.c_str());
  // Appending or inserting a String into itself is expected to double the text.
  s.append(s);
  EXPECT_EQ(s.length(), 200);
  EXPECT_EQ(narrow(s), std::string(200, 'a'));
  String t("ab");
  t.insert(1, t);
  EXPECT_EQ(t, String("aabb"));
}

#ifndef _WIN32
// A narrow text of more than 2^31 bytes, made of one 1 MiB block of letters
// mapped again and again, so that it costs 1 MiB of memory.
class HugeNarrowText {
 public:
  // The size includes one extra block beyond those mapped, so the text ends in that block's zero
  // bytes.
  explicit HugeNarrowText(size_t blocks) : size_((blocks + 1) * blockBytes) {
    int fd = ::memfd_create("letters", 0);
    if (fd < 0 || ::ftruncate(fd, blockBytes) != 0) return;
    std::string letters(blockBytes, 'a');
    if (::pwrite(fd, letters.data(), blockBytes, 0) != static_cast<ssize_t>(blockBytes)) return;
    // The whole range is reserved read-only first, so that each MAP_FIXED call below can lay the
    // file block over its own slot.
    void* area = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return;
    base_ = static_cast<char*>(area);
    for (size_t i = 0; i < blocks; ++i) {
      if (::mmap(base_ + i * blockBytes, blockBytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
        base_ = nullptr;
        break;
      }
    }
    ::close(fd);  // the last block stays anonymous: zeros end the text
  }
  ~HugeNarrowText() {
    if (base_ != nullptr) ::munmap(base_, size_);
  }
  const char* text() const { return base_; }

 private:
  static constexpr size_t blockBytes = 1 << 20;
  size_t size_;
  char* base_ = nullptr;
};

#endif

TEST(StringTest, NarrowTextLongerThanTheLargestIntGivesAnEmptyString) {
  SKIP_ON_WINDOWS("the huge text is one block mapped again and again with mmap");
#ifndef _WIN32
  // There are 2049 MiB of letters before the zero block, which is 2^31 + 2^20 chars.
  HugeNarrowText huge(2048 + 1);  // 2^31 + 2^20 letters
  ASSERT_NE(huge.text(), nullptr);
  String s(huge.text());
  // A narrow text longer than INT_MAX is expected to give an empty String with the default
  // capacity.
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.capacity(), 128);
  String t(u"keep");
  // Appending such a text is expected to leave the existing text untouched.
  t.append(huge.text());
  EXPECT_EQ(t, String(u"keep"));
#endif
}

TEST(StringTest, Substring) {
  const String s("abcdef");
  struct Case {
    int from, to;
    const char* want;
  };
  // The end index is inclusive: {0,2} gives "abc". An end past the text is clipped. A negative
  // start or an end before the start gives "".
  const Case cases[] = {{0, 2, "abc"}, {4, 100, "ef"}, {6, 6, ""}, {-1, 3, ""}, {3, 2, ""}, {5, 5, "f"}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.substring(c.from, c.to), String(c.want)) << c.from << "," << c.to;
  }
  EXPECT_EQ(s.substring(2), String("cdef"));
}

TEST(StringTest, IndexOfAndLastIndexOf) {
  const String abc("abc");
  // A negative start counts from 0. A start past the end, or a search for the NUL char, finds
  // nothing.
  EXPECT_EQ(abc.indexOf(u'c', -5), 2);
  EXPECT_EQ(abc.indexOf(u'c', 3), -1);
  EXPECT_EQ(abc.indexOf(u'\0', 0), -1);
  EXPECT_EQ(abc.indexOf(String(""), 0), 0);
  // An empty needle matches at any start up to the length, but not at length plus one.
  EXPECT_EQ(abc.indexOf(String(""), 3), 3);
  EXPECT_EQ(abc.indexOf(String(""), 4), -1);
  EXPECT_EQ(abc.indexOf(String("bc"), 0), 1);
  EXPECT_EQ(abc.indexOf(String("bc"), 2), -1);
  const String abca("abca");
  // A start of -1 searches from the last char. A start equal to the length finds nothing.
  EXPECT_EQ(abca.lastIndexOf(u'a', -1), 3);
  EXPECT_EQ(abca.lastIndexOf(u'a', 2), 0);
  EXPECT_EQ(abca.lastIndexOf(u'a', 4), -1);
  EXPECT_EQ(String().lastIndexOf(u'a', -1), -1);
}

TEST(StringTest, StartsAndEndsWith) {
  EXPECT_FALSE(String("abc").startsWith(u""));
  EXPECT_TRUE(String("").startsWith(u""));
  EXPECT_TRUE(String("abc").startsWith(u"ab"));
  // With offset 1 the compared text is "ba", so "ab" does not match.
  EXPECT_FALSE(String("abab").startsWith(u"ab", 1));
  EXPECT_TRUE(String("abc").endsWith(u""));
  EXPECT_TRUE(String("").endsWith(u""));
  EXPECT_FALSE(String("bcd").endsWith(u"abcd"));
  EXPECT_TRUE(String("abcd").endsWith(String("cd")));
}

TEST(StringTest, RemoveInsertAndSetCharAt) {
  struct Case {
    int from, to;
    const char* want;
  };
  // The range is inclusive: {1,2} drops "bc". A negative start, a reversed range or an end at or
  // past the length leaves the text unchanged.
  const Case removes[] = {{1, 2, "ad"}, {1, 4, "abcd"}, {-1, 1, "abcd"}, {2, 1, "abcd"}, {0, 3, ""}};
  for (const Case& c : removes) {
    EXPECT_EQ(String("abcd").remove(c.from, c.to), String(c.want));
  }
  EXPECT_EQ(String("abcd").removeFrom(2), String("ab"));
  EXPECT_EQ(String("abcd").removeAt(0), String("bcd"));

  struct Ins {
    int pos;
    const char16_t* text;
    const char* want;
  };
  // Inserting at the length appends; a position past the length or below zero does nothing.
  const Ins inserts[] = {{3, u"xy", "abcxy"}, {4, u"xy", "abc"},   {-1, u"xy", "abc"},
                         {0, u"", "abc"},     {0, u"xy", "xyabc"}, {1, u"xy", "axybc"}};
  for (const Ins& c : inserts) {
    EXPECT_EQ(String("abc").insert(c.pos, c.text), String(c.want)) << c.pos;
  }
  EXPECT_EQ(String("abc").setCharAt(1, u'X'), String("aXc"));
  // Setting the char at index 3, the length, is expected to do nothing.
  EXPECT_EQ(String("abc").setCharAt(3, u'X'), String("abc"));
}

TEST(StringTest, Trim) {
  EXPECT_EQ(String(" \t\r\n ").trim().length(), 0);
  EXPECT_EQ(String("\tab c \r\n").trim(), String("ab c"));
  EXPECT_EQ(String("  x").trimLeft(), String("x"));
  EXPECT_EQ(String("x  ").trimLeft(), String("x  "));
  // 0x7F counts as trimmable along with the ASCII whitespace.
  EXPECT_EQ(String("x \x7f").trimRight(), String("x"));
  String high;
  high.append(static_cast<char16_t>(0x9F)).append(u'q').append(static_cast<char16_t>(0xA0));
  EXPECT_EQ(high.trim().length(), 2);  // 0xA0 is not trimmable, 0x9F is
}

TEST(StringTest, CompareToWithAndWithoutCase) {
  // The second argument true compares without case.
  EXPECT_EQ(String("ABC").compareTo(String("abc"), true), 0);
  EXPECT_LT(String("ABC").compareTo(String("abc"), false), 0);
  EXPECT_GT(String("abd").compareTo(u"abc"), 0);
  EXPECT_LT(String("ab").compareTo(u"abc"), 0);
  EXPECT_TRUE(String("Key").equalsIgnoreCase(String("KEY")));
  String s("x");
  Object o;
  // equals gives false for an Object that is not a String and for nullptr.
  EXPECT_FALSE(s.equals(&o));
  EXPECT_FALSE(s.equals(nullptr));
  String same("x");
  EXPECT_TRUE(s.equals(&same));
}

TEST(StringTest, ToLowerCaseFoldsOnlyAsciiLetters) {
  // Only A to Z are folded: '[' and 0xC4 stay as they are.
  String s("AbZ[");
  s.append(static_cast<char16_t>(0xC4));
  s.toLowerCase();
  EXPECT_EQ(s.charAt(0), u'a');
  EXPECT_EQ(s.charAt(2), u'z');
  EXPECT_EQ(s.charAt(3), u'[');
  EXPECT_EQ(s.charAt(4), static_cast<char16_t>(0xC4));
}

TEST(StringTest, NumberFormatting) {
  EXPECT_EQ(String::valueOf(0), String("0"));
  EXPECT_EQ(String::valueOf(-42), String("-42"));
  // The int minimum has to print in full, not wrap around.
  EXPECT_EQ(String::valueOf(static_cast<int>(0x80000000u)), String("-2147483648"));
  EXPECT_EQ(String::valueOf(255u, 16), String("ff"));
  EXPECT_EQ(String::valueOf(0u, 2), String("0"));
  EXPECT_EQ(String::valueOf(35u, 36), String("z"));
  // toHexString writes the 64-bit value with 0x and L, so -1 shows all sixteen f digits.
  EXPECT_EQ(String::toHexString((int64_t{1} << 32) + 1), String("0x100000001L"));
  EXPECT_EQ(String::toHexString(0), String("0x0L"));
  EXPECT_EQ(String::toHexString(-1), String("0xffffffffffffffffL"));
}

TEST(StringTest, HashCode) {
  // The exact values are pinned so that any change to the hash shows up here.
  EXPECT_EQ(static_cast<unsigned>(String().hashCode()), 0x12345678u);
  EXPECT_EQ(static_cast<unsigned>(String("A").hashCode()), 0x34567841u);
}

TEST(StringTest, NarrowConversionIsByteForByte) {
  std::string all;
  // Bytes 1 to 255 each map to the char of the same value; 0 is left out because it would end the
  // C string.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  String s(all.c_str());
  EXPECT_EQ(s.length(), 255);
  EXPECT_EQ(s.charAt(254), static_cast<char16_t>(255));
  EXPECT_EQ(std::string(s.toMultiByte()), all);

  String wide("ab");
  wide.append(static_cast<char16_t>(0x100));
  // A char above 0xFF has no one-byte form, so the whole narrow text comes back empty.
  EXPECT_STREQ(wide.toMultiByte(), "");
}

TEST(StringTest, NarrowCacheFollowsTheLatestText) {
  String s("short");
  const char* first = s.toMultiByte();
  EXPECT_STREQ(first, "short");
  // Each toMultiByte call after an edit must reflect the new text, not an earlier result.
  s.append(" and longer");
  EXPECT_STREQ(s.toMultiByte(), "short and longer");
  s.remove(0, 9);
  EXPECT_STREQ(s.toMultiByte(), "longer");
  String copy(s);
  EXPECT_STREQ(copy.toMultiByte(), "longer");
}

TEST(StringTest, CloneAndToString) {
  String s("abc");
  // clone returns a new Object that the caller owns and must delete.
  Object* c = s.clone();
  EXPECT_TRUE(s.equals(c));
  delete c;
  EXPECT_EQ(s.toString(), s);
  EXPECT_EQ(String::lengthOf(u"abcd"), 4);
  EXPECT_EQ(String::lengthOf("ab"), 2);
}

}  // namespace
