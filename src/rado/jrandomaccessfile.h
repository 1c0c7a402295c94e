#ifndef RADO_JRANDOMACCESSFILE_H
#define RADO_JRANDOMACCESSFILE_H

#include <cstdint>

#include "rado/jarray.h"
#include "rado/jfiledescriptor.h"
#include "rado/jobject.h"
#include "rado/jstring.h"

class File;

// Unbuffered byte access to one file: reads, writes and positioning straight
// on the descriptor, and a line reader for the program's text files. The
// descriptor stays open until the object is destroyed; a failed open leaves
// an invalid descriptor and every operation then gives its neutral result.
class RandomAccessFile : public Object {
 public:
  // mode: 'r' and 'w' read and write (created when missing, contents kept);
  // 'r' alone reads; 'w' alone writes and empties the file; neither reads.
  RandomAccessFile(const File& file, const char16_t* mode);
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;
  ~RandomAccessFile() override;

  const FileDescriptor& getFD() const { return fd_; }

  // The bytes up to and including the next line feed, at most 1023 of them,
  // as narrow text (a 0 byte ends the text, though the bytes after it up to
  // the line feed are consumed). Empty when no byte could be read.
  String readLine();
  // One byte per character: its low 8 bits.
  void writeBytes(const String& s);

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
  // Nothing when off and len do not lie inside b.
  virtual void write(const ByteArray& b, int off, int len);
  virtual void write(const ByteArray& b);
  virtual void write(const uint8_t* buffer, int len);
  // Writes the low 8 bits of b.
  virtual void write(int b);
  // Positions and sizes are byte counts from the start; -1 on error.
  virtual int getFilePointer();
  virtual int seek(int pos);
  virtual int length();
  // Nothing: the descriptor is closed on destruction.
  virtual void close();

 private:
  String readLineByteByByte();

  FileDescriptor fd_;
};

#endif
