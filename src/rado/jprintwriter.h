// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JPRINTWRITER_H
#define RADO_JPRINTWRITER_H

#include <cstdint>

#include "rado/jarray.h"
#include "rado/jobject.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

class OutputStream;

// Line end of printed text, the trace and profile files: CR LF.
extern const char lineSeparator[];

// Turns values into narrow text on an OutputStream. A write that fails sets
// the error flag and keeps its reason, as the C library's ferror does: the
// writer's owner asks checkError (or failure) before it reports success.
// Once the error flag is set, nothing more is written.
class PrintWriter : public Object {
 public:
  // out is not owned and must outlive the writer.
  PrintWriter(OutputStream* out, bool autoFlush);
  PrintWriter(const PrintWriter&) = delete;
  PrintWriter& operator=(const PrintWriter&) = delete;

  const Class* getClass() const override;

  virtual void flush();
  // Closes the stream; its failure is the writer's too.
  [[nodiscard]] virtual platform::Result close();
  // Characters from..to (inclusive), two bytes each.
  virtual void write(const String& s, int from, int to);
  // Every character as two bytes, high byte first.
  virtual void write(const String& s);
  virtual void write(const ByteArray& b, int off, int len);
  virtual void write(const ByteArray& b);
  // len bytes of text; a negative len means up to its terminating 0.
  virtual void write(const char* text, int len);
  // The character as two bytes, high byte first.
  virtual void write(char16_t c);
  // The one byte b.
  virtual void write(int b);
  // The object's text form, narrow.
  virtual void print(const Object& o);
  virtual void print(const Object* o);
  // Narrow text; a string with a character above 255 prints nothing.
  virtual void print(const String& s);
  // Hexadecimal.
  virtual void print(int64_t value);
  // Decimal.
  virtual void print(int value);
  // len characters, two bytes each.
  virtual void write(const char16_t* text, int len);
  virtual void print(const char* text, int len = -1);
  virtual void print(char c);
  virtual void println(const Object& o);
  virtual void println(const Object* o);
  virtual void println(const String& s);
  virtual void println(int64_t value);
  virtual void println(int value);
  virtual void println(const char16_t* text, int len);
  virtual void println(const char* text, int len = -1);
  virtual void println(char c);
  // The line end, then a flush when autoFlush is set.
  virtual void println();
  virtual bool checkError() const;
  virtual void setError();
  // Why the first failed write failed; success while the flag is clear, and
  // a failure without a system code after setError alone.
  const platform::Result& failure() const { return failure_; }

 private:
  void narrowWrite(const char* text, int len);

  OutputStream* out_;
  bool autoFlush_;
  bool error_;
  platform::Result failure_;
};

// The PrintWriter on the process's standard output, built before main.
extern PrintWriter* standardOutput;

#endif
