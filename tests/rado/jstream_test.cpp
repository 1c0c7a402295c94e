// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/platform_process.h"
#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jfiledescriptor.h"
#include "rado/jinputstream.h"
#include "rado/joutputstream.h"
#include "rado/jprintwriter.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"

namespace {

// Tests the stream layer against its expected behaviour. Two small string-backed subclasses drive
// the generic InputStream and OutputStream fallbacks. File streams work on temporary files,
// covering binary bytes, positions past 32 bits, mark and reset, failed opens and close. The tests
// also cover FileDescriptor copy and standard-handle rules, ByteArrayOutputStream growth,
// PrintWriter's byte output and error latch, StringArray's environment block, and the standard
// output of a spawned program. bytesOf and collected turn a ByteArray into a std::string so
// results compare as plain strings.
std::string bytesOf(const ByteArray& b) { return std::string(reinterpret_cast<const char*>(b.bytes()), b.size()); }

std::string collected(const ByteArrayOutputStream& out) {
  // toByteArray hands back a new array that the caller owns, so it is deleted once its bytes are
  // copied.
  ByteArray* b = out.toByteArray();
  std::string s = bytesOf(*b);
  delete b;
  return s;
}

bool isOpen(int fd) { return portable::isOpen(fd); }

// An InputStream over a string, with only read () of its own.
class StringInputStream : public InputStream {
 public:
  explicit StringInputStream(std::string data) : data_(std::move(data)) {}
  using InputStream::read;
  // The byte is widened through unsigned char, so a 0xFF byte reads as 255 and cannot be mistaken
  // for the -1 end marker.
  int read() override { return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_++]) : -1; }

 private:
  std::string data_;
  // Index of the next byte to hand out; it only moves forward.
  size_t pos_ = 0;
};

// An OutputStream with only write (int) of its own.
class StringOutputStream : public OutputStream {
 public:
  using OutputStream::write;
  platform::Result write(int b) override {
    // Only the low 8 bits are kept, so write(0x141) stores 0x41, as the generic write test
    // expects.
    data.push_back(static_cast<char>(b));
    return platform::Result();
  }
  std::string data;
};

TEST(InputStreamTest, GenericReadsGoByteByByte) {
  StringInputStream in("hello");
  uint8_t buffer[8] = {};
  EXPECT_EQ(in.read(buffer, 0), 0);
  EXPECT_EQ(in.read(buffer, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "hel");
  // After "hel", skip(1) passes the second 'l', which leaves only 'o' for the next bulk read.
  EXPECT_EQ(in.skip(1), 1);
  EXPECT_EQ(in.read(buffer, 8), 1);
  EXPECT_EQ(buffer[0], 'o');
  // At the end the bulk read stores nothing and says so with 0, not -1.
  EXPECT_EQ(in.read(buffer, 8), 0);
  EXPECT_EQ(in.read(), -1);
  EXPECT_EQ(in.available(), 0);
  EXPECT_FALSE(in.markSupported());
  // The subclass reports the base class name, which is what the test expects getClass to give.
  EXPECT_STREQ(in.getClass()->name, "InputStream");
}

TEST(InputStreamTest, ByteArrayRangeOutsideTheArrayIsRefused) {
  StringInputStream in("abcdef");
  ByteArray b(4);
  // Offset 2 plus count 3 reaches 5, past the 4-byte array, so nothing is read. Offset 1 plus
  // count 3 ends exactly at 4 and is allowed.
  EXPECT_EQ(in.read(b, 2, 3), -1);
  EXPECT_EQ(in.read(b, -1, 2), -1);
  EXPECT_EQ(in.read(b, 1, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.at(1)), 3), "abc");
  // The whole-array read asks for 4 bytes but only "def" is left, so it returns 3.
  EXPECT_EQ(in.read(b), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.bytes()), 3), "def");
}

TEST(FileInputStreamTest, ReadsBinaryBytesUnchanged) {
  TempDir dir;
  // CR LF, 0x1A and an embedded NUL are bytes that a text-mode read would alter. The length 7 is
  // given explicitly because the NUL would end a C string.
  const std::string content(
      "a\r\n\x1A"
      "b\0c",
      7);
  File file(dir.write("bin", content).c_str());
  FileInputStream in(file);
  ASSERT_TRUE(in.getFD().valid());
  ByteArray b(16);
  EXPECT_EQ(in.read(b), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.bytes()), 7), content);
  EXPECT_EQ(in.read(b), 0);
  EXPECT_EQ(in.read(), -1);
  EXPECT_STREQ(in.getClass()->name, "InputStream");
}

TEST(FileInputStreamTest, PositionSkipAvailableMarkAndReset) {
  TempDir dir;
  FileInputStream in(File(dir.write("f", "0123456789").c_str()));
  EXPECT_TRUE(in.markSupported());
  EXPECT_EQ(in.available(), 10);
  EXPECT_EQ(in.skip(3), 3);
  EXPECT_EQ(in.read(), '3');
  // The mark records position 4, just after '3' was read.
  in.mark(0);
  EXPECT_EQ(in.available(), 6);
  EXPECT_EQ(in.skip(0), 0);
  EXPECT_EQ(in.read(), '4');
  in.reset();
  EXPECT_EQ(in.read(), '4');
  in.close();  // the descriptor stays until the stream goes
  EXPECT_EQ(in.read(), '5');
}

// Positions past the int range read as unknown (-1), as they do for
// RandomAccessFile: a mark there is no mark, and reset then stays put.
TEST(FileInputStreamTest, PositionsBeyondThirtyTwoBitsAreUnknown) {
  TempDir dir;
  std::string path = dir.file("sparse");
  // The position 2^32 + 100 lies beyond both the int and the unsigned 32-bit range.
  const long long beyond = (1LL << 32) + 100;
  {
    // The gaps are holes where the file system has them.
    std::ofstream out(path, std::ios::binary);
    out.seekp(100);
    out.write("A", 1);
    out.seekp(beyond);
    out.write("XY", 2);
    ASSERT_TRUE(out.good());
  }
  // Extending the file by 2^30 past the "XY" bytes keeps more than INT_MAX bytes ahead of every
  // position the test reaches.
  std::filesystem::resize_file(path, beyond + (1LL << 30));
  FileInputStream in(File(path.c_str()));
  EXPECT_EQ(in.available(), -1);  // more than the largest int left
  EXPECT_EQ(in.skip(INT_MAX), INT_MAX);
  EXPECT_EQ(in.skip(INT_MAX), INT_MAX);
  // The three skips add up to 2 * INT_MAX + (beyond - 2 * INT_MAX) = beyond, which lands exactly
  // on 'X'.
  EXPECT_EQ(in.skip(static_cast<int>(beyond - 2LL * INT_MAX)), static_cast<int>(beyond - 2LL * INT_MAX));
  EXPECT_EQ(in.available(), -1);  // the position itself is past it
  in.mark(0);
  EXPECT_EQ(in.read(), 'X');
  // Because the mark was taken at an unknown position, reset does not move, and the next read gets
  // 'Y' rather than 'X' again.
  in.reset();
  EXPECT_EQ(in.read(), 'Y');
}

TEST(FileInputStreamTest, MissingFileGivesAnInvalidDescriptor) {
  TempDir dir;
  FileInputStream in(File(dir.file("missing").c_str()));
  EXPECT_FALSE(in.getFD().valid());
  uint8_t buffer[4];
  EXPECT_EQ(in.read(buffer, 4), -1);
  EXPECT_EQ(in.read(), -1);
  EXPECT_EQ(in.available(), -1);
  // On a stream that never opened, skip reports 0 bytes, and the reset that follows must not fail.
  EXPECT_EQ(in.skip(5), 0);
  in.reset();
}

TEST(FileInputStreamTest, DirectoryDoesNotOpen) {
  TempDir dir;
  EXPECT_FALSE(FileInputStream(File(dir.path().c_str())).getFD().valid());
}

TEST(OutputStreamTest, GenericWritesGoByteByByte) {
  StringOutputStream out;
  ByteArray b(6);
  std::memcpy(b.bytes(), "abcdef", 6);
  // Offset 2 plus count 5 is 7, which is past the 6 bytes, so the write is refused and stores
  // nothing.
  EXPECT_FALSE(out.write(b, 2, 5));   // beyond the array: nothing
  EXPECT_FALSE(out.write(b, -1, 2));  // before it: nothing
  EXPECT_TRUE(out.write(b, 1, 2));
  EXPECT_TRUE(out.write(b));
  // Only the low byte 0x41 of 0x141 reaches the sink, after "bc" and "abcdef".
  EXPECT_TRUE(out.write(0x141));
  EXPECT_EQ(out.data, "bcabcdef\x41");
  EXPECT_STREQ(out.getClass()->name, "OutputStream");
}

TEST(FileOutputStreamTest, AppendKeepsAndTruncateEmpties) {
  TempDir dir;
  std::string p = dir.write("f", "old");
  {
    // The true flag appends, so the earlier "old" survives. The false flag further down truncates
    // the file first.
    FileOutputStream out(File(p.c_str()), true);
    ASSERT_TRUE(out.getFD().valid());
    EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>("+new"), 4));
  }
  EXPECT_EQ(TempDir::read(p), "old+new");
  {
    // This is the String-path constructor. Passing false empties the file, so only "x" is left.
    FileOutputStream out(String(p.c_str()), false);
    EXPECT_TRUE(out.write('x'));
  }
  EXPECT_EQ(TempDir::read(p), "x");
}

TEST(FileOutputStreamTest, CreatesAMissingFileAndWritesBytesUnchanged) {
  TempDir dir;
  std::string p = dir.file("new");
  {
    FileOutputStream out(String(p.c_str()), true);
    EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>("a\r\n\x1A\n"), 5));
  }
  EXPECT_EQ(TempDir::read(p), "a\r\n\x1A\n");
}

TEST(FileOutputStreamTest, FailedOpenFailsEveryWrite) {
  TempDir dir;
  // The parent directory does not exist, so the open fails, and the stream must not create the
  // directory.
  FileOutputStream out(String(dir.file("missing/f").c_str()), true);
  EXPECT_FALSE(out.getFD().valid());
  EXPECT_FALSE(out.write('x'));
  EXPECT_FALSE(out.write(reinterpret_cast<const uint8_t*>("abc"), 3));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// close ends the descriptor at once and says how it went; the stream then
// takes no more bytes, and closes again as success.
TEST(FileOutputStreamTest, CloseEndsTheDescriptorAndReportsIt) {
  TempDir dir;
  std::string p = dir.file("f");
  FileOutputStream out(String(p.c_str()), false);
  // The handle number is taken before close so that the test can check afterwards that the OS
  // descriptor is really gone.
  const int handle = out.getFD().handle();
  EXPECT_TRUE(out.write('x'));
  EXPECT_TRUE(out.close());
  EXPECT_FALSE(out.getFD().valid());
  EXPECT_FALSE(isOpen(handle));
  EXPECT_FALSE(out.write('y'));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(TempDir::read(p), "x");

  // The standard handles are only let go.
  FileDescriptor one(1);
  // Closing a wrapper over descriptor 1 reports success but leaves standard output open.
  EXPECT_TRUE(one.close());
  EXPECT_TRUE(isOpen(1));
}

TEST(FileDescriptorTest, CopiesDuplicateAndStandardHandlesStayOpen) {
  TempDir dir;
  std::string p = dir.file("f");
  int copyHandle;
  {
    FileOutputStream original(String(p.c_str()), false);
    // The copy duplicates the descriptor into a new handle with close-on-exec set. Its destructor
    // closes only that duplicate, at the end of the block.
    FileDescriptor copy(original.getFD());
    copyHandle = copy.handle();
    EXPECT_TRUE(copy.valid());
    EXPECT_NE(copyHandle, original.getFD().handle());
    EXPECT_TRUE(portable::isCloseOnExec(copyHandle));
    // Bytes written through the duplicate reach the same file as the original.
    EXPECT_EQ(portable::writeDescriptor(copyHandle, "dup", 3), 3);
  }
  EXPECT_EQ(TempDir::read(p), "dup");
  EXPECT_FALSE(isOpen(copyHandle));

  FileDescriptor none;
  EXPECT_FALSE(none.valid());
  // Copying an invalid descriptor yields another invalid one.
  EXPECT_FALSE(FileDescriptor(none).valid());

  EXPECT_EQ(FileDescriptor::in().handle(), 0);
  EXPECT_EQ(FileDescriptor::out().handle(), 1);
  EXPECT_EQ(FileDescriptor::err().handle(), 2);
  { FileDescriptor one(1); }
  { FileOutputStream onOut(FileDescriptor::out()); }
  EXPECT_TRUE(isOpen(1));
  EXPECT_TRUE(isOpen(2));
}

TEST(ByteArrayOutputStreamTest, GrowsToHoldEverythingInOrder) {
  // Starting at 32 bytes, the 100 single writes and then one 10000-byte write force repeated
  // growth; order must be kept.
  ByteArrayOutputStream out(32);
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(out.write(i));
    expected.push_back(static_cast<char>(i));
  }
  EXPECT_EQ(out.size(), 100);
  EXPECT_EQ(collected(out), expected);

  std::string big(10000, 'z');
  EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>(big.data()), static_cast<int>(big.size())));
  EXPECT_EQ(collected(out), expected + big);
}

TEST(ByteArrayOutputStreamTest, WriteToResetAndEmptyCopies) {
  ByteArrayOutputStream out(4);
  EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>("abcdef"), 6));
  // A negative count is accepted as success and adds nothing, so the sink gets only "abcdef".
  EXPECT_TRUE(out.write(reinterpret_cast<const uint8_t*>("ignored"), -1));
  StringOutputStream sink;
  EXPECT_TRUE(out.writeTo(sink));
  EXPECT_EQ(sink.data, "abcdef");
  // reset empties the buffer, and later writes start again from offset 0.
  out.reset();
  EXPECT_EQ(out.size(), 0);
  EXPECT_EQ(collected(out), "");
  EXPECT_TRUE(out.write('q'));
  EXPECT_EQ(collected(out), "q");
}

// A PrintWriter over memory; out () gives what was written so far.
class PrintWriterTest : public ::testing::Test {
 protected:
  std::string out() const { return collected(bytes); }
  ByteArrayOutputStream bytes;
  // The writer sends everything into bytes, which out() reads back.
  PrintWriter writer{&bytes, false};
};

TEST_F(PrintWriterTest, ValuesBecomeNarrowText) {
  using Op = void (*)(PrintWriter&);
  struct Case {
    Op op;
    std::string bytes;
  };
  // Each case runs on a fresh writer. Lines end in CR LF. An int64_t prints as hex with 0x and L.
  // A char16_t write gives two bytes, high first. print of a String holding a char above 0xFF
  // gives nothing. write of a String gives two bytes per char. A File prints as its joined path.
  const Case cases[] = {
      {[](PrintWriter& w) { w.println("abc", -1); }, "abc\r\n"},
      {[](PrintWriter& w) { w.print("abcdef", 2); }, "ab"},
      {[](PrintWriter& w) { w.print(-5); }, "-5"},
      {[](PrintWriter& w) { w.println(0); }, "0\r\n"},
      {[](PrintWriter& w) { w.print(static_cast<int64_t>(255)); }, "0xffL"},
      {[](PrintWriter& w) { w.print('A'); }, "A"},
      {[](PrintWriter& w) { w.println('A'); }, "A\r\n"},
      {[](PrintWriter& w) { w.write(u'\u0141'); }, std::string("\x01\x41", 2)},
      {[](PrintWriter& w) { w.print(String(u"\u0141")); }, ""},
      {[](PrintWriter& w) { w.println(String("caf\xE9")); }, "caf\xE9\r\n"},
      {[](PrintWriter& w) { w.write(String("ab")); }, std::string("\0a\0b", 4)},
      {[](PrintWriter& w) { w.write(String("abcd"), 1, 2); }, std::string("\0b\0c", 4)},
      {[](PrintWriter& w) { w.println(u"xy", 1); }, std::string("\0x\r\n", 4)},
      {[](PrintWriter& w) { w.write(0x141); }, "\x41"},
      {[](PrintWriter& w) { w.println(File("/kov", "zeb.ini")); }, portable::join("/kov", "zeb.ini") + "\r\n"},
      {[](PrintWriter& w) {
         File f("/kov", "zeb.ini");
         w.println(&f);
       },
       portable::join("/kov", "zeb.ini") + "\r\n"},
  };
  for (const Case& c : cases) {
    ByteArrayOutputStream sink;
    PrintWriter w(&sink, false);
    c.op(w);
    EXPECT_EQ(collected(sink), c.bytes);
  }
}

TEST_F(PrintWriterTest, ByteArrayWritesNeedARangeInside) {
  ByteArray b(4);
  std::memcpy(b.bytes(), "wxyz", 4);
  // Offset 1, count 2 gives "xy". Offsets 3 and -1 fall outside and count 0 adds nothing, so
  // write(b) then adds "wxyz".
  writer.write(b, 1, 2);
  writer.write(b, 3, 2);
  writer.write(b, -1, 2);
  writer.write(b, 0, 0);
  writer.write(b);
  EXPECT_EQ(out(), "xywxyz");
}

TEST_F(PrintWriterTest, ErrorSilencesEverything) {
  EXPECT_FALSE(writer.checkError());
  writer.print("before");
  // setError latches: the print, write and println calls after it produce no bytes.
  writer.setError();
  EXPECT_TRUE(writer.checkError());
  writer.println("after", -1);
  writer.write(u'x');
  writer.println();
  EXPECT_EQ(out(), "before");
}

// A close that fails (a file on NFS) is a failed write of the writer: its
// owner sees it as it sees any other.
TEST(PrintWriterCloseTest, AFailedCloseIsTheWritersFailure) {
  class FailingClose : public StringOutputStream {
   public:
    // close fails with EIO while writes still succeed, so any error comes from close alone.
    platform::Result close() override { return platform::Result::failure(EIO, "Input/output error"); }
  };
  FailingClose sink;
  PrintWriter writer(&sink, false);
  writer.println("line", -1);
  EXPECT_FALSE(writer.checkError());
  // The writer passes on the sink's failed close, latches its error and keeps the failure code for
  // failure().
  const platform::Result closed = writer.close();
  EXPECT_FALSE(closed);
  EXPECT_EQ(closed.code(), EIO);
  EXPECT_TRUE(writer.checkError());
  EXPECT_EQ(writer.failure().code(), EIO);

  ByteArrayOutputStream memory;
  PrintWriter fine(&memory, false);
  // Closing over memory succeeds and leaves no error.
  EXPECT_TRUE(fine.close());
  EXPECT_FALSE(fine.checkError());
}

TEST(StringArrayTest, MultiByteBlockHasTheEnvironmentLayout) {
  StringArray two(2);
  two[0] = "A=1";
  two[1] = "B=2";
  // Each entry ends in NUL and one extra NUL ends the block. An empty array gives only that final
  // NUL. The caller deletes the block.
  ByteArray* block = two.toMultiByteBlock();
  EXPECT_EQ(bytesOf(*block), std::string("A=1\0B=2\0\0", 9));
  delete block;

  StringArray none(0);
  block = none.toMultiByteBlock();
  EXPECT_EQ(bytesOf(*block), std::string("\0", 1));
  delete block;

  // Forty 15-byte entries give a 601-byte block, which checks the layout across a larger size.
  StringArray many(40);
  std::string expected;
  for (int i = 0; i < many.length(); ++i) {
    many[i] = "VARIABLE=value";
    expected += std::string("VARIABLE=value\0", 15);
  }
  block = many.toMultiByteBlock();
  EXPECT_EQ(bytesOf(*block), expected + std::string("\0", 1));
  delete block;
}

// Runs a test program and gives back what it wrote to standard output.
std::string outputOf(const std::string& program) {
  struct Collected : platform::OutputReceiver {
    std::string bytes;
    // Output can arrive in any number of chunks, so each one is appended in order.
    void receive(const char* data, int count) override { bytes.append(data, static_cast<size_t>(count)); }
  } collected;
  platform::PipeHandle outRead, outWrite;
  if (!platform::createPipe(&outRead, &outWrite)) return "pipe failed";
  platform::ProcessHandle process =
      platform::startProcess(program.c_str(), nullptr, platform::noHandle, outWrite, platform::noHandle);
  // The parent drops its copy of the write end. Otherwise the read end would never see end of
  // stream and the drain could not end.
  platform::closePipe(outWrite);
  if (process == platform::noHandle) {
    platform::closePipe(outRead);
    return "spawn failed";
  }
  EXPECT_EQ(platform::drainProcessOutput(process, outRead, platform::noHandle, collected, 0),
            platform::DrainEnd::ended);
  int code;
  // true waits for the child to exit, so its exit code is collected before the read end is closed.
  EXPECT_EQ(platform::collectProcess(process, true, &code), platform::processEnded);
  platform::closePipe(outRead);
  return collected.bytes;
}

TEST(StandardOutputTest, PrintsLinesEndedByCrLf) {
  // The expected bytes are two CR LF lines of text and a number, then a file path built with the
  // platform's separator.
  EXPECT_EQ(outputOf(portable::program(ZEB_BINARY_DIR "/testbin/printstdout")),
            "abc\r\n-50\r\n" + portable::join("/kov/bin", "zeb.ini") + "\r\n");
}

}  // namespace
