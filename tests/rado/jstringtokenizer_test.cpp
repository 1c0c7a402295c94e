// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "rado/jstring.h"
#include "rado/jstringtokenizer.h"
#include "support/printers.h"

namespace {

// Pulls tokens until hasMoreTokens turns false. For text made only of delimiters that still yields
// one empty token, because hasMoreTokens reports true once even though countTokens says 0.
std::vector<String> drain(StringTokenizer& t) {
  std::vector<String> tokens;
  while (t.hasMoreTokens()) tokens.push_back(t.nextToken());
  return tokens;
}

TEST(StringTokenizerTest, SplitsAtAnyDelimiter) {
  struct Case {
    const char* text;
    const char* delimiters;  // null: the default white space
    int count;
    std::vector<const char*> tokens;
  };
  // Runs of delimiters and leading delimiters produce no empty tokens. Each character of the
  // delimiter string splits on its own, as ",;" shows. Text with no delimiter in it comes back as
  // one token, spaces included.
  const Case cases[] = {
      {"a b  c", nullptr, 3, {"a", "b", "c"}},
      {"  a", nullptr, 1, {"a"}},
      {"a \t\r\nb\n", nullptr, 2, {"a", "b"}},
      {"ksp2_x#1#y", "#", 3, {"ksp2_x", "1", "y"}},
      {"job#none#0#parsing", "#", 4, {"job", "none", "0", "parsing"}},
      {"a,b;c", ",;", 3, {"a", "b", "c"}},
      {"a b", "#", 1, {"a b"}},
      {"", nullptr, 0, {}},
      {"   ", nullptr, 0, {""}},  // delimiters only: one empty token
      {"##", "#", 0, {""}},
  };
  // A null delimiter field picks the one-argument constructor, so the default white space is what
  // splits those cases.
  for (const Case& c : cases) {
    StringTokenizer t =
        c.delimiters ? StringTokenizer(String(c.text), String(c.delimiters)) : StringTokenizer(String(c.text));
    EXPECT_EQ(t.countTokens(), c.count) << c.text;
    std::vector<String> expected;
    for (const char* token : c.tokens) expected.push_back(String(token));
    EXPECT_EQ(drain(t), expected) << c.text;
    // Draining consumes every token, so countTokens, which counts only the remaining ones, falls
    // to zero.
    EXPECT_EQ(t.countTokens(), 0) << c.text;
  }
}

// hasMoreTokens only looks ahead, so calling it twice leaves the position and countTokens
// unchanged until nextToken moves on.
TEST(StringTokenizerTest, HasMoreTokensDoesNotConsume) {
  StringTokenizer t(String("x y"));
  EXPECT_TRUE(t.hasMoreTokens());
  EXPECT_TRUE(t.hasMoreTokens());
  EXPECT_EQ(t.countTokens(), 2);
  EXPECT_EQ(t.nextToken(), String("x"));
  EXPECT_EQ(t.countTokens(), 1);
}

// Past the last token, nextToken keeps returning that token rather than an empty String.
TEST(StringTokenizerTest, NextTokenAfterTheEndRepeatsTheLastToken) {
  StringTokenizer t(String("a b c"));
  EXPECT_EQ(t.nextToken(), String("a"));
  EXPECT_EQ(t.nextToken(), String("b"));
  EXPECT_EQ(t.nextToken(), String("c"));
  EXPECT_FALSE(t.hasMoreTokens());
  EXPECT_EQ(t.nextToken(), String("c"));
  EXPECT_EQ(t.nextToken(), String("c"));
}

// When no token was ever found, as in empty or all-blank text, nextToken gives an empty String and
// keeps giving it.
TEST(StringTokenizerTest, NextTokenWithoutAnyTokenIsEmpty) {
  StringTokenizer empty(String(""));
  EXPECT_FALSE(empty.hasMoreTokens());
  EXPECT_EQ(empty.nextToken(), String(""));

  StringTokenizer blanks(String("   "));
  EXPECT_EQ(blanks.nextToken(), String(""));
  EXPECT_FALSE(blanks.hasMoreTokens());
  EXPECT_EQ(blanks.nextToken(), String(""));
}

// Passing delimiters to nextToken changes them for that call and for later calls too. With "=" in
// force the space is no longer a delimiter, so the rest, "b c", comes back as one token.
TEST(StringTokenizerTest, NextTokenCanChangeTheDelimiters) {
  StringTokenizer t(String("GET a=b c"));
  EXPECT_EQ(t.nextToken(), String("GET"));
  EXPECT_EQ(t.nextToken(String("=")), String("a"));
  EXPECT_EQ(t.nextToken(), String("b c"));
  EXPECT_FALSE(t.hasMoreTokens());
}

// The element methods give the same tokens in the same order as the token methods.
TEST(StringTokenizerTest, ElementsAreTokens) {
  StringTokenizer t(String("p q"));
  EXPECT_TRUE(t.hasMoreElements());
  EXPECT_EQ(t.nextElement(), String("p"));
  EXPECT_EQ(t.nextElement(), String("q"));
  EXPECT_FALSE(t.hasMoreElements());
  EXPECT_STREQ(t.getClass()->name, "Object");
}

}  // namespace
