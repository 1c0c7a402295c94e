// SPDX-License-Identifier: Apache-2.0
#include "rado/jprintwriter.h"

#include <cstring>

#include "rado/joutputstream.h"

// CR LF on every host, two bytes; narrowWrite with len -1 measures it with strlen.
const char lineSeparator[] = "\r\n";

// The error flag starts clear, so failure() reports success until a write fails.
PrintWriter::PrintWriter(OutputStream* out, bool autoFlush) : out_(out), autoFlush_(autoFlush), error_(false) {}

const Class* PrintWriter::getClass() const { RADO_CLASS_RECORD("PrintWriter"); }

// Every text path ends here. Once error_ is set each call returns at once, so failure_ keeps the
// first failure's reason and no later bytes are written.
void PrintWriter::narrowWrite(const char* text, int len) {
  if (error_ || text == nullptr) return;
  if (len < 0) len = static_cast<int>(std::strlen(text));
  platform::Result written = out_->write(reinterpret_cast<const uint8_t*>(text), len);
  if (!written) {
    error_ = true;
    failure_ = written;
  }
}

// Forwards to the stream even after an error; only writes are cut off.
void PrintWriter::flush() { out_->flush(); }

// The stream is closed even after a failed write, and that earlier failure is returned before the
// close's own result.
platform::Result PrintWriter::close() {
  const platform::Result closed = out_->close();
  if (!closed && !error_) {
    error_ = true;
    failure_ = closed;
  }
  return error_ ? failure_ : closed;
}

// The range is inclusive: from 1 to 3 of "abcde" writes "bcd" as six bytes.
void PrintWriter::write(const String& s, int from, int to) { write(s.substring(from, to)); }

void PrintWriter::write(const String& s) {
  for (int i = 0; i < s.length(); ++i) write(s.charAt(i));
}

// A range outside b, or a len of 0, writes nothing and leaves the error flag clear.
void PrintWriter::write(const ByteArray& b, int off, int len) {
  if (off >= 0 && len > 0 && static_cast<long long>(off) + len <= b.size()) {
    narrowWrite(reinterpret_cast<const char*>(b.at(off)), len);
  }
}

void PrintWriter::write(const ByteArray& b) {
  if (b.size() > 0) narrowWrite(reinterpret_cast<const char*>(b.bytes()), b.size());
}

void PrintWriter::write(const char* text, int len) { narrowWrite(text, len); }

// 'A' (0x0041) goes out as 00 41, as two one-byte writes to the stream.
void PrintWriter::write(char16_t c) {
  write(static_cast<int>(c >> 8));
  write(static_cast<int>(c & 0xFF));
}

void PrintWriter::write(int b) {
  // Only the low byte of b is kept by the cast to char.
  char byte = static_cast<char>(b);
  narrowWrite(&byte, 1);
}

void PrintWriter::print(const Object& o) {
  String text = o.toString();
  // The text is measured with strlen, so it ends at its first 0 byte.
  narrowWrite(text.toMultiByte(), -1);
}

void PrintWriter::print(const Object* o) {
  // A null pointer prints nothing, and println (const Object*) then writes only the line end.
  if (o != nullptr) print(*o);
}

void PrintWriter::print(const String& s) { narrowWrite(s.toMultiByte(), -1); }

void PrintWriter::print(int64_t value) {
  String text = String::toHexString(value);
  narrowWrite(text.toMultiByte(), -1);
}

void PrintWriter::print(int value) {
  String text = String::valueOf(value);
  narrowWrite(text.toMultiByte(), -1);
}

void PrintWriter::write(const char16_t* text, int len) {
  if (text == nullptr) return;
  for (int i = 0; i < len; ++i) write(text[i]);
}

void PrintWriter::print(const char* text, int len) { narrowWrite(text, len); }

// Goes through unsigned char so a negative char reaches write (int) as 128 to 255 and is written
// as that one byte.
void PrintWriter::print(char c) { write(static_cast<int>(static_cast<unsigned char>(c))); }

void PrintWriter::println(const Object& o) {
  print(o);
  println();
}

void PrintWriter::println(const Object* o) {
  print(o);
  println();
}

void PrintWriter::println(const String& s) {
  print(s);
  println();
}

void PrintWriter::println(int64_t value) {
  print(value);
  println();
}

void PrintWriter::println(int value) {
  print(value);
  println();
}

void PrintWriter::println(const char16_t* text, int len) {
  write(text, len);
  println();
}

void PrintWriter::println(const char* text, int len) {
  print(text, len);
  println();
}

void PrintWriter::println(char c) {
  print(c);
  println();
}

void PrintWriter::println() {
  // Checked here so that a writer in error does not flush after each line.
  if (error_) return;
  narrowWrite(lineSeparator, -1);
  if (autoFlush_) flush();
}

bool PrintWriter::checkError() const { return error_; }

void PrintWriter::setError() {
  // An earlier write failure keeps its reason; only a clear writer gets this failure without a
  // system code.
  if (!error_) failure_ = platform::Result::failure(0, "error set by the writer's owner");
  error_ = true;
}
