// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jrandomaccessfile.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"

namespace {

// Builds a File from the path; the second argument is null.
File fileAt(const std::string& path) { return File(path.c_str(), nullptr); }

// Widens each byte to the char16_t of the same value (0xE9 becomes U+00E9), which matches how the
// readers turn file bytes into a String.
String narrow(const std::string& bytes) {
  String s;
  for (unsigned char c : bytes) s.append(static_cast<char16_t>(c));
  return s;
}

// "r" and the empty mode open only an existing file. "rw" and "w" create a missing file, and "w"
// also empties an existing one ("old" becomes ""). "xwyrz" on an existing file opens it and leaves
// "old" as it was.
TEST(RandomAccessFileTest, OpenModes) {
  struct Case {
    const char16_t* mode;
    bool exists;
    bool opens;
    bool fileAfter;
    const char* contentsAfter;
  };
  const Case cases[] = {
      {u"rw", false, true, true, ""},  {u"rw", true, true, true, "old"}, {u"r", false, false, false, ""},
      {u"r", true, true, true, "old"}, {u"w", false, true, true, ""},    {u"w", true, true, true, ""},
      {u"", false, false, false, ""},  {u"", true, true, true, "old"},   {u"xwyrz", true, true, true, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("exists=") + (c.exists ? "yes" : "no") + " mode=" + String(c.mode).toMultiByte());
    TempDir dir;
    std::string path = dir.file("f.txt");
    if (c.exists) dir.write("f.txt", "old");
    {
      RandomAccessFile raf(fileAt(path), c.mode);
      EXPECT_EQ(raf.getFD().valid(), c.opens);
    }
    EXPECT_EQ(std::filesystem::exists(path), c.fileAfter);
    if (c.fileAfter) {
      EXPECT_EQ(TempDir::read(path), c.contentsAfter);
    }
  }
}

// The request file stays open while commands run: no child may inherit it.
TEST(RandomAccessFileTest, DescriptorIsCloseOnExec) {
  TempDir dir;
  RandomAccessFile raf(fileAt(dir.file("f.txt")), u"rw");
  ASSERT_TRUE(raf.getFD().valid());
  // Checks the flag on the descriptor itself, not just the mode it was opened with.
  EXPECT_TRUE(portable::isCloseOnExec(raf.getFD().handle()));
}

// In "r" mode every write returns false and changes nothing, but reading still works.
TEST(RandomAccessFileTest, ReadOnlyModeWritesNothing) {
  TempDir dir;
  std::string path = dir.write("f.txt", "abc");
  RandomAccessFile raf(fileAt(path), u"r");
  EXPECT_FALSE(raf.writeBytes(u"xyz"));
  EXPECT_FALSE(raf.write('q'));
  EXPECT_EQ(raf.readLine(), String(u"abc"));
  EXPECT_EQ(TempDir::read(path), "abc");
}

TEST(RandomAccessFileTest, DirectoryDoesNotOpen) {
  TempDir dir;
  // A directory fails to open both read-only and read-write.
  for (const char16_t* mode : {u"r", u"rw"}) {
    RandomAccessFile raf(fileAt(dir.path()), mode);
    EXPECT_FALSE(raf.getFD().valid());
  }
}

// Once the open has failed, every call returns a neutral value: -1 for reads and positions, 0 for
// skips, false for writes, and an empty String for lines.
TEST(RandomAccessFileTest, FailedOpenGivesNeutralResults) {
  TempDir dir;
  RandomAccessFile raf(fileAt(dir.file("missing")), u"r");
  ByteArray b(4);
  EXPECT_EQ(raf.readLine(), String());
  EXPECT_EQ(raf.read(), -1);
  EXPECT_EQ(raf.read(b), -1);
  EXPECT_EQ(raf.getFilePointer(), -1);
  EXPECT_EQ(raf.seek(0), -1);
  EXPECT_EQ(raf.length(), -1);
  EXPECT_EQ(raf.skipBytes(3), 0);
  EXPECT_FALSE(raf.writeBytes(u"abc"));
  // There is no result to check here: readFully must simply return.
  raf.readFully(b);
}

// readLine keeps the line end and returns at most 1023 bytes per call. At byte 0 the text ends,
// but the rest of the line is still consumed: "a\0b\nc" gives "a" with the position at 4. A
// 2000-byte run comes out as 1023 bytes, then 977.
TEST(RandomAccessFileTest, ReadLine) {
  struct Expected {
    String line;
    int position;
  };
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Expected> lines;  // followed by the empty String at the end
  };
  const std::string x1023(1023, 'x');
  const Case cases[] = {
      {"empty file", "", {}},
      {"line end kept", std::string("ab\r\nc"), {{u"ab\r\n", 4}, {u"c", 5}}},
      {"empty lines", "\n\r\n", {{u"\n", 1}, {u"\r\n", 3}}},
      {"2000 bytes without line end",
       std::string(2000, 'x'),
       {{narrow(x1023), 1023}, {narrow(std::string(977, 'x')), 2000}}},
      {"line feed as byte 1023",
       std::string(1022, 'x') + "\ny",
       {{narrow(std::string(1022, 'x') + "\n"), 1023}, {u"y", 1024}}},
      {"line feed as byte 1024", x1023 + "\n", {{narrow(x1023), 1023}, {u"\n", 1024}}},
      {"0 byte ends the text", std::string("a\0b\nc", 5), {{u"a", 4}, {u"c", 5}}},
      {"high bytes", "\xE9\xFF\n", {{u"\u00E9\u00FF\n", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.write("f.txt", c.contents);
    RandomAccessFile raf(fileAt(path), u"r");
    for (const Expected& e : c.lines) {
      EXPECT_EQ(raf.readLine(), e.line);
      EXPECT_EQ(raf.getFilePointer(), e.position);
    }
    // Once the lines run out, readLine returns the empty String and the position equals the file
    // size.
    EXPECT_EQ(raf.readLine(), String());
    // The position ends at the file's size in every case, including those where the text was cut
    // short.
    EXPECT_EQ(raf.getFilePointer(), static_cast<int>(c.contents.size()));
  }
}

// The one reader of every text file: a line never ends the file early,
// never splits, never runs into the next, and says why it cannot be used as
// written.
TEST(RandomAccessFileTest, ReadWholeLine) {
  using P = RandomAccessFile::LineProblem;
  struct Expected {
    String text;
    P problem;
    int position;  // after the line
    // The number of byte-order-mark bytes dropped from the start of the text: 3 on the file's
    // first line, otherwise 0.
    int textOffset;
  };
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Expected> lines;  // followed by the end of the file
  };
  // With the mark, the first line's position is 3 + 3 + 2 = 8 and textOffset is 3. A mark anywhere
  // else is kept in the text and flagged.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string x1022(1022, 'x');
  const std::string x1023(1023, 'x');
  // The first line of each, which the readers refuse; what follows is not read.
  const std::string le("r\0u\0n\0\r\0\n", 9);
  const std::string be("\0r\0u\0n\0\r\0\n", 10);
  // A line may hold 1023 bytes including its line end, or without one at the end of the file. Past
  // that, the text is the first 1023 bytes, flagged tooLong, and the rest of the line is skipped:
  // 3000 bytes leave the position at 3000. tooLong outranks a NUL that lies beyond byte 1023.
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF", "ab\r\nc\r\n", {{u"ab", P::none, 4, 0}, {u"c", P::none, 7, 0}}},
      {"LF", "ab\nc\n", {{u"ab", P::none, 3, 0}, {u"c", P::none, 5, 0}}},
      {"empty lines", "\r\n\n", {{u"", P::none, 2, 0}, {u"", P::none, 3, 0}}},
      {"last line without an end", "ab\r\nc", {{u"ab", P::none, 4, 0}, {u"c", P::none, 5, 0}}},
      {"CR alone between two lines",
       "run /bin/rm -f old.log\rrun report.sh\r",
       {{u"run /bin/rm -f old.log\rrun report.sh\r", P::loneCarriageReturn, 37, 0}}},
      {"CR alone at the end of a line",
       "ab\r\r\nc\n",
       {{u"ab\r", P::loneCarriageReturn, 5, 0}, {u"c", P::none, 7, 0}}},
      {"CR alone at the end of the file",
       "ab\nc\r",
       {{u"ab", P::none, 3, 0}, {u"c\r", P::loneCarriageReturn, 5, 0}}},
      {"NUL first in a later line",
       std::string("a\n\0b\nc\n", 7),
       {{u"a", P::none, 2, 0}, {u"", P::nulByte, 5, 0}, {u"c", P::none, 7, 0}}},
      {"NUL inside a later line",
       std::string("a\nb\0c\nd", 7),
       {{u"a", P::none, 2, 0}, {u"b", P::nulByte, 6, 0}, {u"d", P::none, 7, 0}}},
      {"NUL in a first line that is no UTF-16", std::string("ab\0cd\n", 6), {{u"ab", P::nulByte, 6, 0}}},
      {"byte-order mark", mark + "[x]\r\ny\n", {{u"[x]", P::none, 8, 3}, {u"y", P::none, 10, 0}}},
      {"byte-order mark alone", mark, {{u"", P::none, 3, 3}}},
      {"second byte-order mark", mark + mark + "[x]\n", {{narrow(mark + "[x]"), P::byteOrderMark, 10, 3}}},
      {"byte-order mark on a later line",
       "[x]\n" + mark + "y\n",
       {{u"[x]", P::none, 4, 0}, {narrow(mark + "y"), P::byteOrderMark, 9, 0}}},
      // Blanks are trimmed from a value, so a mark behind them would lead it.
      {"byte-order mark behind blanks",
       "[x]\n \t" + mark + "y\n",
       {{u"[x]", P::none, 4, 0}, {narrow(" \t" + mark + "y"), P::byteOrderMark, 11, 0}}},
      {"second byte-order mark behind a blank",
       mark + " " + mark + "\n",
       {{narrow(" " + mark), P::byteOrderMark, 8, 3}}},
      {"UTF-16 LE without a mark", le, {{u"r", P::utf16, 9, 0}}},
      {"UTF-16 BE without a mark", be, {{u"", P::utf16, 10, 0}}},
      {"UTF-16 LE with its mark", "\xFF\xFE" + le, {{u"\u00FF\u00FEr", P::utf16, 11, 0}}},
      {"UTF-16 BE with its mark", "\xFE\xFF" + be, {{u"\u00FE\u00FF", P::utf16, 12, 0}}},
      {"1022 bytes and LF", x1022 + "\ny", {{narrow(x1022), P::none, 1023, 0}, {u"y", P::none, 1024, 0}}},
      {"1023 bytes at the end of the file", x1023, {{narrow(x1023), P::none, 1023, 0}}},
      {"1023 bytes and LF",
       x1023 + "\nnext\n",
       {{narrow(x1023), P::tooLong, 1024, 0}, {u"next", P::none, 1029, 0}}},
      {"1022 bytes and CR LF",
       x1022 + "\r\nnext",
       {{narrow(x1022 + "\r"), P::tooLong, 1024, 0}, {u"next", P::none, 1028, 0}}},
      {"1024 bytes at the end of the file", x1023 + "x", {{narrow(x1023), P::tooLong, 1024, 0}}},
      {"3000 bytes without line end", std::string(3000, 'x'), {{narrow(x1023), P::tooLong, 3000, 0}}},
      {"NUL past byte 1023", x1023 + std::string("\0\n", 2), {{narrow(x1023), P::tooLong, 1025, 0}}},
      {"high bytes", "\xE9\xFF\n", {{u"\u00E9\u00FF", P::none, 3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.write("f.txt", c.contents);
    RandomAccessFile raf(fileAt(path), u"r");
    for (const Expected& e : c.lines) {
      RandomAccessFile::Line line = raf.readWholeLine();
      EXPECT_FALSE(line.atEnd);
      EXPECT_EQ(line.text, e.text);
      // The enums are compared as ints so a failure prints their numbers.
      EXPECT_EQ(static_cast<int>(line.problem), static_cast<int>(e.problem));
      EXPECT_EQ(raf.getFilePointer(), e.position);
      EXPECT_EQ(line.textOffset, e.textOffset);
    }
    // After the listed lines, the end is reported with atEnd set, no problem and empty text.
    RandomAccessFile::Line end = raf.readWholeLine();
    EXPECT_TRUE(end.atEnd);
    EXPECT_EQ(static_cast<int>(end.problem), static_cast<int>(P::none));
    EXPECT_EQ(end.text, String());
  }
}

// A file that starts with the UTF-8 byte-order mark is UTF-8: on Windows
// each line becomes the ANSI code page's text of its characters (1252 is
// assumed: "é" is 0xE9 there), and a line that cannot is refused as a line;
// POSIX keeps the bytes. A file without the mark is read as it is.
TEST(RandomAccessFileTest, ReadWholeLineOfAUtf8File) {
  // Skips on Windows unless code page 1252 is in use, since the expected bytes such as 0xE9 hold
  // only there.
  if (portable::windows && portable::ansiCodePage() != 1252)
    GTEST_SKIP() << "the ANSI code page is " << portable::ansiCodePage()
                 << ", not 1252, where the cases' bytes hold";
  using P = RandomAccessFile::LineProblem;
  // Only Windows converts UTF-8 lines. Elsewhere the bytes are kept, so the two Windows-only
  // problems below fall back to none.
  const bool converted = portable::windows;
  struct Expected {
    std::string text;
    P problem;
  };
  struct Case {
    const char* name;
    std::string contents;
    // The case "UTF-8 read from a later line" starts at 6, which is 3 bytes of mark plus "x\r\n".
    // Its line is still treated as UTF-8, because the file's mark is taken into account even when
    // reading begins after it.
    int start;  // where the reading starts
    bool utf8;
    std::vector<Expected> lines;  // followed by the end of the file
  };
  const std::string mark = "\xEF\xBB\xBF";
  const std::string eAcute = "\xC3\xA9";   // é in UTF-8
  const std::string han = "\xE4\xB8\xAD";  // U+4E2D, in no single-byte code page
  const std::string ansiLine = "lcpy r\xE9sum\xE9.txt";
  const std::string utf8Line = "lcpy r" + eAcute + "sum" + eAcute + ".txt";
  const P notInCodePage = converted ? P::notInCodePage : P::none;
  const P notUtf8 = converted ? P::notUtf8 : P::none;
  const Case cases[] = {
      {"ANSI line", ansiLine + "\r\n", 0, false, {{ansiLine, P::none}}},
      {"UTF-8 line with \xC3\xA9",
       mark + utf8Line + "\r\nD" + eAcute + "\n",
       0,
       true,
       {{converted ? ansiLine : utf8Line, P::none}, {converted ? "D\xE9" : "D" + eAcute, P::none}}},
      {"UTF-8 read from a later line",
       mark + "x\r\nD" + eAcute + "\n",
       6,
       true,
       {{converted ? "D\xE9" : "D" + eAcute, P::none}}},
      {"UTF-8 character outside the code page",
       mark + "a\n" + han + "\nb\n",
       0,
       true,
       {{"a", P::none}, {han, notInCodePage}, {"b", P::none}}},
      {"invalid UTF-8", mark + ansiLine + "\nb\n", 0, true, {{ansiLine, notUtf8}, {"b", P::none}}},
      {"UTF-8 cut inside a character", mark + "\xC3\n", 0, true, {{"\xC3", notUtf8}}},
      {"byte-order mark, then an empty file", mark, 0, true, {{"", P::none}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.write("f.txt", c.contents);
    RandomAccessFile raf(fileAt(path), u"r");
    // Moves to the case's start before the first read.
    raf.seek(c.start);
    for (const Expected& e : c.lines) {
      RandomAccessFile::Line line = raf.readWholeLine();
      EXPECT_FALSE(line.atEnd);
      EXPECT_EQ(line.text, narrow(e.text));
      EXPECT_EQ(static_cast<int>(line.problem), static_cast<int>(e.problem));
      EXPECT_EQ(line.utf8, c.utf8);
    }
    EXPECT_TRUE(raf.readWholeLine().atEnd);
    // isUtf8 agrees with every line's utf8 flag once the file has been read.
    EXPECT_EQ(raf.isUtf8(), c.utf8);
  }
}

// A failed read is no end of the file: it carries the system's reason.
TEST(RandomAccessFileTest, ReadWholeLineTellsAFailedReadFromTheEnd) {
  // Linux's view of the process's own memory is a regular file whose byte 0,
  // never mapped, cannot be read: EIO.
  SKIP_ON_WINDOWS("Wine reads /proc/self/mem as a file of its own");
  // Reading this file at byte 0 must fail, and the failure must be reported as a problem on the
  // line, not taken for the end of the file.
  const std::string path = "/proc/self/mem";
  RandomAccessFile raf(fileAt(path), u"r");
  // The test is skipped where this file cannot be opened.
  if (!raf.getFD().valid()) GTEST_SKIP() << "no " << path << " here";
  RandomAccessFile::Line line = raf.readWholeLine();
  EXPECT_FALSE(line.atEnd);
  EXPECT_EQ(static_cast<int>(line.problem), static_cast<int>(RandomAccessFile::LineProblem::readFailed));
  // The failure carries the system error code, here EIO.
  EXPECT_EQ(line.failure.code(), EIO);
  // The message names the line number, the kind of file given as the first argument, and the
  // quoted path, then the system's text for the error.
  EXPECT_EQ(RandomAccessFile::whyUnusable("rule file", String(path.c_str()), 1, line),
            "line 1 of the rule file '" + path + "' could not be read: " + std::strerror(EIO));
}

// What the trace says of each kind of line.
TEST(RandomAccessFileTest, WhyUnusableNamesTheLineAndTheFile) {
  using P = RandomAccessFile::LineProblem;
  struct Case {
    P problem;
    std::string why;
  };
  // The utf16 message names no line, because it concerns the whole file. Every other message
  // begins "line N of the <kind> '<path>'".
  const Case cases[] = {
      {P::utf16, "the rule file '/k/request.rul' was saved as UTF-16: save it as ANSI or UTF-8"},
      {P::tooLong, "line 4 of the rule file '/k/request.rul' is longer than 1023 bytes with its line end"},
      {P::nulByte, "line 4 of the rule file '/k/request.rul' holds a NUL byte"},
      {P::byteOrderMark,
       "line 4 of the rule file '/k/request.rul' holds a byte-order mark that is not the file's first bytes: "
       "save it as ANSI or UTF-8"},
      {P::loneCarriageReturn,
       "line 4 of the rule file '/k/request.rul' holds a carriage return that no line feed follows: save it with "
       "Windows or Unix line ends"},
      {P::notUtf8,
       "line 4 of the rule file '/k/request.rul' holds bytes that are not UTF-8, though the file starts with the "
       "UTF-8 byte-order mark: save it as UTF-8, or as ANSI without the mark"},
      {P::notInCodePage,
       "line 4 of the rule file '/k/request.rul' holds a character that the system's ANSI code page cannot hold: "
       "the program cannot name it to Windows; use only characters of that code page"},
  };
  for (const Case& c : cases) {
    // Only problem is set; the message depends on nothing else in the Line.
    RandomAccessFile::Line line;
    line.problem = c.problem;
    EXPECT_EQ(RandomAccessFile::whyUnusable("rule file", String(u"/k/request.rul"), 4, line), c.why);
  }
}

// dropByteOrderMark removes the 3-byte UTF-8 mark from the start of the line and reports whether
// it did. A partial mark such as "\xEF\xBB" is left in place.
TEST(RandomAccessFileTest, DropByteOrderMark) {
  struct Case {
    const char* name;
    std::string firstLine;
    bool dropped;
    std::string rest;
  };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF[Options]\r\n", true, "[Options]\r\n"},
      {"mark alone", "\xEF\xBB\xBF", true, ""},
      {"no mark", "[Options]\r\n", false, "[Options]\r\n"},
      {"part of a mark", "\xEF\xBB[x]\n", false, "\xEF\xBB[x]\n"},
      {"empty line", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String line = narrow(c.firstLine);
    EXPECT_EQ(RandomAccessFile::dropByteOrderMark(line), c.dropped);
    EXPECT_EQ(line, narrow(c.rest));
  }
}

// The line reader leaves the position right behind the line, so a write
// after it lands at the start of the next line.
TEST(RandomAccessFileTest, WriteAfterReadLineStartsAtTheNextLine) {
  TempDir dir;
  std::string path = dir.write("f.txt", "aaa\nbbb\nccc\n");
  RandomAccessFile raf(fileAt(path), u"rw");
  // After this read the position is 4, at the start of "bbb".
  EXPECT_EQ(raf.readLine(), String(u"aaa\n"));
  // The three bytes overwrite "bbb" in place; the line feed behind them stays.
  EXPECT_TRUE(raf.writeBytes(u"BBB"));
  // The next read returns only what remains of the second line, its line feed.
  EXPECT_EQ(raf.readLine(), String(u"\n"));
  EXPECT_EQ(raf.readLine(), String(u"ccc\n"));
  EXPECT_EQ(TempDir::read(path), "aaa\nBBB\nccc\n");
}

TEST(RandomAccessFileTest, InPlaceLineReplacementKeepsTheRest) {
  TempDir dir;
  const std::string before = "first line\r\nV N N null 0     lrun x\r\nlast line without end";
  std::string path = dir.write("f.txt", before);
  RandomAccessFile raf(fileAt(path), u"rw");
  raf.readLine();
  // start is 12, the length of "first line\r\n".
  int start = raf.getFilePointer();
  String line = raf.readLine();
  ASSERT_EQ(line, String(u"V N N null 0     lrun x\r\n"));
  String replacement = u"V N N wait 0     lrun x";
  EXPECT_EQ(raf.seek(start), start);
  // The replacement has the same 23 bytes as the old text without its "\r\n", so only "null"
  // changes to "wait" and the file keeps its length.
  EXPECT_TRUE(raf.write(reinterpret_cast<const uint8_t*>(replacement.toMultiByte()), replacement.length()));
  EXPECT_EQ(raf.length(), static_cast<int>(before.size()));
  std::string expected = before;
  // Covers 10 bytes, "V N N null", at the start of the second line.
  expected.replace(static_cast<size_t>(start), 4 + 6, "V N N wait");
  EXPECT_EQ(TempDir::read(path), expected);
}

// skipBytes with 0 or a negative count returns 0 and does not move. seek(-1) returns -1 and leaves
// the position at 16.
TEST(RandomAccessFileTest, Positioning) {
  TempDir dir;
  std::string path = dir.write("f.txt", "0123456789abcdefghij");
  RandomAccessFile raf(fileAt(path), u"r");
  EXPECT_EQ(raf.length(), 20);
  EXPECT_EQ(raf.seek(5), 5);
  EXPECT_EQ(raf.skipBytes(0), 0);
  EXPECT_EQ(raf.skipBytes(-3), 0);
  EXPECT_EQ(raf.getFilePointer(), 5);
  EXPECT_EQ(raf.skipBytes(10), 10);
  EXPECT_EQ(raf.getFilePointer(), 15);
  EXPECT_EQ(raf.read(), 'f');
  EXPECT_EQ(raf.seek(-1), -1);
  EXPECT_EQ(raf.getFilePointer(), 16);
  // Beyond the end is a position like any other; nothing can be read there.
  EXPECT_EQ(raf.skipBytes(100), 100);
  EXPECT_EQ(raf.read(), -1);
  // Skipping past the end does not change the file's length.
  EXPECT_EQ(raf.length(), 20);
}

TEST(RandomAccessFileTest, ByteReadsAndWrites) {
  TempDir dir;
  std::string path = dir.file("f.bin");
  RandomAccessFile raf(fileAt(path), u"rw");
  ByteArray six(6);
  for (int i = 0; i < 6; ++i) *six.at(i) = static_cast<uint8_t>('a' + i);

  // Offset 2 plus length 5 runs past the 6-byte array, so the write is refused and nothing is
  // written.
  EXPECT_FALSE(raf.write(six, 2, 5));  // beyond the array: nothing
  EXPECT_FALSE(raf.write(six, -1, 2));
  EXPECT_EQ(raf.length(), 0);
  EXPECT_TRUE(raf.write(six, 1, 3));
  // 0x1FF is stored as the single byte 0xFF.
  EXPECT_TRUE(raf.write(0x1FF));  // low 8 bits only
  // Each char16_t contributes its low byte: U+0141 is written as 0x41, 'A'.
  EXPECT_TRUE(raf.writeBytes(u"x\u0141y"));
  EXPECT_TRUE(raf.write(six));
  EXPECT_EQ(TempDir::read(path), "bcd\xFFxAyabcdef");

  EXPECT_EQ(raf.seek(0), 0);
  ByteArray four(4);
  // Offset 1 plus 4 bytes exceeds the 4-byte array, so the read is refused and the position stays
  // at 0.
  EXPECT_EQ(raf.read(four, 1, 4), -1);
  EXPECT_EQ(raf.read(four, -1, 2), -1);
  EXPECT_EQ(raf.getFilePointer(), 0);
  EXPECT_EQ(raf.read(four, 1, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(four.at(1)), 3), "bcd");
  EXPECT_EQ(raf.read(), 0xFF);
  EXPECT_EQ(raf.read(four), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(four.bytes()), 4), "xAya");
  // A zero-length read returns 0.
  EXPECT_EQ(raf.read(four.bytes(), 0), 0);
}

// readFully into a 5-byte buffer from a 3-byte file fills 3 bytes, leaves the last two as '-', and
// stops at position 3.
TEST(RandomAccessFileTest, ReadFullyStopsAtTheEnd) {
  TempDir dir;
  std::string path = dir.write("f.bin", "abc");
  RandomAccessFile raf(fileAt(path), u"r");
  ByteArray b(5);
  std::memset(b.bytes(), '-', 5);
  raf.readFully(b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.bytes()), 5), "abc--");
  EXPECT_EQ(raf.getFilePointer(), 3);
}

// A descriptor that cannot seek is read one byte at a time, so nothing after
// the line is lost.
// A FIFO is no file: even the read-write open, which would not wait, refuses
// it, so no request line is ever read from a pipe.
TEST(RandomAccessFileTest, FifoDoesNotOpen) {
  SKIP_ON_WINDOWS("no named pipe lives in a folder");
#ifndef _WIN32
  TempDir dir;
  std::string path = dir.file("fifo");
  // Creates a named pipe, readable and writable by the owner only.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Even read-write mode refuses the FIFO.
  RandomAccessFile raf(fileAt(path), u"rw");
  EXPECT_FALSE(raf.getFD().valid());
  // The refused open leaves only the neutral results: no write, and an empty line.
  EXPECT_FALSE(raf.writeBytes(u"ab\ncd\n"));
  EXPECT_EQ(raf.readLine(), String());
#endif
}

}  // namespace
