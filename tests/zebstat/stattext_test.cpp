// SPDX-License-Identifier: Apache-2.0
// How zebstat shows text it did not write, its time stamps, and its line
// reader: lines of any length in one pass, cut at the limit.

#include "zebstat/stattext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rado/platform_fd.h"
#include "support/tempdir.h"

namespace {

// Expected behaviour: bytes that are not printable ASCII become \xNN, and valid multi-byte UTF-8
// passes unchanged. C1 controls encoded as UTF-8, overlong forms, surrogates and cut-short
// sequences are still escaped byte by byte, and a backslash stays single.
TEST(Shown, EscapesControlsAndWhatIsNotUtf8) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text #1", "plain text #1"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},  // C0
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},  // C1 as UTF-8
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"lone \xff and \x9b", "lone \\xff and \\x9b"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(stattext::shown(c.bytes), c.shown) << c.shown;
}

TEST(Shown, JsonHoldsTheShownText) {
  // json quotes the shown text, so ESC first becomes \x1b and then JSON doubles that backslash.
  EXPECT_EQ(stattext::json("a\"b\\c\x1b"), "\"a\\\"b\\\\c\\\\x1b\"");
  EXPECT_EQ(stattext::json("\xff"), "\"\\\\xff\"");
}

TEST(IsoTime, GivesUtcCalendarTime) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // 951782400 checks the leap day of a century year, and -1 checks that times before the epoch
  // count back.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},          {951782400, "2000-02-29T00:00:00Z"},
      {1797499800, "2026-12-17T09:30:00Z"}, {4102444799, "2099-12-31T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(stattext::isoTime(c.seconds), c.text) << c.seconds;
}

// Writes text to a fresh file and reads it back through LineReader with the given limit. Returns
// each kept line with its full length, and checks that the reader did not fail and the descriptor
// closes.
std::vector<std::pair<std::string, size_t>> readLines(const std::string& text, size_t limit) {
  TempDir dir;
  dir.write("f", text);
  const int fd = platform::openFile(dir.file("f").c_str(), platform::openRead);
  stattext::LineReader reader(fd, limit);
  std::vector<std::pair<std::string, size_t>> lines;
  std::string line;
  size_t length = 0;
  while (reader.next(&line, &length)) lines.emplace_back(line, length);
  EXPECT_FALSE(reader.failed());
  EXPECT_TRUE(platform::closeFd(fd));
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsAndDropsTheCarriageReturn) {
  using Lines = std::vector<std::pair<std::string, size_t>>;
  // The CR is not counted in a line's length, and a last line without a line feed still comes out.
  EXPECT_EQ(readLines("a\r\nbc\n\nlast", 10), (Lines{{"a", 1}, {"bc", 2}, {"", 0}, {"last", 4}}));
  EXPECT_EQ(readLines("", 10), Lines{});
  // A line exactly at the limit is kept whole.
  EXPECT_EQ(readLines("exactly10!\r\n", 10), (Lines{{"exactly10!", 10}}));
}

TEST(LineReader, KeepsTheLimitOfALongLineAndCountsTheRest) {
  // Longer than the reader's block, so the line spans several reads.
  const std::string longLine(300000, 'x');
  const auto lines = readLines("short\n" + longLine + "\r\nafter\n", 1023);
  // Three lines show that, after cutting at 1023, the reader skipped the remaining bytes and found
  // "after" intact.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].first, std::string(1023, 'x'));
  EXPECT_EQ(lines[1].second, longLine.size());
  EXPECT_EQ(lines[2].first, "after");
}

}  // namespace
