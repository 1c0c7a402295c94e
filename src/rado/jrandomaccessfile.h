// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JRANDOMACCESSFILE_H
#define RADO_JRANDOMACCESSFILE_H

#include <cstdint>
#include <string>

#include "rado/jarray.h"
#include "rado/jfiledescriptor.h"
#include "rado/jobject.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

class File;

// Unbuffered byte access to one file: reads, writes and positioning straight
// on the descriptor, and a line reader for the program's text files. The
// descriptor stays open until the object is destroyed; a failed open leaves
// an invalid descriptor and every operation then gives its neutral result.
class RandomAccessFile : public Object {
 public:
  // mode: 'r' and 'w' read and write (created when missing, contents kept);
  // 'r' alone reads; 'w' alone writes and empties the file; neither reads.
  // With 'e' as well the file must exist already: it is never created.
  // With 'n' a name that is a symbolic link is not opened (not followed).
  RandomAccessFile(const File& file, const char16_t* mode);
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;
  ~RandomAccessFile() override;

  // The most bytes one line read gives, line end included.
  static constexpr int maxLineBytes = 1023;

  const FileDescriptor& getFD() const { return fd_; }

  // The bytes up to and including the next line feed, at most 1023 of them,
  // as narrow text (a 0 byte ends the text, though the bytes after it up to
  // the line feed are consumed). Empty when no byte could be read.
  String readLine();

  // Why a text line cannot be used as written. Every text file the program
  // reads (request, GUI, rule, settings and data files) goes through
  // readWholeLine, so that each of these means the same for all of them.
  enum class LineProblem {
    none,
    readFailed,          // the read call failed: no end of the file
    utf16,               // the file's first line is UTF-16 text
    tooLong,             // with its line end longer than maxLineBytes
    nulByte,             // a 0 byte stands somewhere in the line
    byteOrderMark,       // a UTF-8 byte-order mark past the file's first bytes
    loneCarriageReturn,  // a CR that no LF follows: an old Mac line end
    notUtf8,             // in a UTF-8 file (one that starts with the mark): bytes that are no UTF-8
    notInCodePage,       // in a UTF-8 file: a character the program's narrow text cannot hold
  };
  // One whole line of the file.
  struct Line {
    // The line's characters, one per byte, without its line end (LF, or CR
    // LF) and, on the file's first line, without a UTF-8 byte-order mark.
    // In a file that starts with the mark the line is UTF-8, and text is its
    // narrow form (platform_text.h: on Windows the ANSI code page). For a
    // line with a problem: what of its first 1023 bytes comes before any 0
    // byte, as stored.
    String text;
    // The file starts with the UTF-8 byte-order mark: text was converted, and
    // a character of it may have stood in more than one byte.
    bool utf8 = false;
    bool atEnd = false;  // no byte could be read: the real end of the file
    LineProblem problem = LineProblem::none;
    int textOffset = 0;        // bytes of the line before text: 3 after a byte-order mark
    platform::Result failure;  // why the read failed, for readFailed
  };
  // Reads up to and including the next line feed however far away it is, so
  // that a long line is never taken for several, and judges the line by one
  // rule for every text file. The line that starts at byte 0 is the file's
  // first: its byte-order mark is dropped and UTF-16 is recognised there. A
  // failed read is no end of the file: it gives readFailed.
  Line readWholeLine();
  // True when the file starts with the UTF-8 byte-order mark, as far as the
  // lines read so far tell (the first line's read tells it).
  bool isUtf8() const { return encoding_ == Encoding::utf8; }
  // Why line number (from 1) of the file at path, a kind of file ("rule
  // file"), cannot be used, in words for the trace: "line 3 of the rule file
  // '/x/request.rul' holds a NUL byte".
  static std::string whyUnusable(const char* kind, const String& path, int number, const Line& line);
  // The same without the place: "holds a NUL byte".
  static std::string describe(const Line& line);
  // Drops a UTF-8 byte-order mark, which Windows editors write first in a
  // file, from the front of the file's first line as read. True when there
  // was one. Costs no read of its own.
  static bool dropByteOrderMark(String& firstLine);
  // One byte per character: its low 8 bits.
  platform::Result writeBytes(const String& s);
  // The same as write (buffer, len): a failure unless every byte was written.
  platform::Result writeAll(const uint8_t* buffer, int len);
  // Waits until what was written is on the disk.
  platform::Result sync();

  const Class* getClass() const override;

  // -1 when off and len do not lie inside b.
  virtual int read(ByteArray& b, int off, int len);
  virtual int read(ByteArray& b);
  // One read call: the count read, 0 at end of file, -1 on error.
  virtual int read(uint8_t* buffer, int len);
  // The next byte as 0-255, or -1.
  virtual int read();
  // Reads until len bytes have arrived, or the file ends or fails first.
  virtual void readFully(ByteArray& b, int off, int len);
  virtual void readFully(ByteArray& b);
  virtual void readFully(uint8_t* buffer, int len);
  // Moves the position n bytes on; returns the distance moved.
  virtual int skipBytes(int n);
  // Every write fails unless all its bytes were written; one that stops
  // short may have written a part. Nothing is written, and the call fails,
  // when off and len do not lie inside b.
  virtual platform::Result write(const ByteArray& b, int off, int len);
  virtual platform::Result write(const ByteArray& b);
  virtual platform::Result write(const uint8_t* buffer, int len);
  // Writes the low 8 bits of b.
  virtual platform::Result write(int b);
  // Positions and sizes are byte counts from the start; -1 on error.
  virtual int getFilePointer();
  virtual int seek(int pos);
  virtual int length();
  // Nothing: the descriptor is closed on destruction.
  virtual void close();

 private:
  // The bytes of one line read into line (room for maxLineBytes); the count,
  // 0 at the end of the file, -1 when a read failed (failure says why).
  int readLineBytes(char* line, platform::Result& failure);
  int readLineByteByByte(char* line, platform::Result& failure);
  // Moves the descriptor to position_ if it stands elsewhere; false when
  // that fails.
  bool placeDescriptor();
  void advance(long long count);
  // Looks at the file's first bytes when no line read from byte 0 has told
  // its encoding yet.
  void findEncoding();

  FileDescriptor fd_;
  // For a file that can seek, the position is kept here and handed to the
  // descriptor only when a read or write needs it: seeks in a row, a seek to
  // where the descriptor stands, and asking the position cost no system call.
  // -1 in both: the descriptor cannot seek (a pipe) and is used as it is.
  long long position_;
  long long descriptorPosition_;
  enum class Encoding { unknown, narrow, utf8 };
  Encoding encoding_ = Encoding::unknown;
};

#endif
