// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JSTRING_H
#define RADO_JSTRING_H

#include <cstdint>

#include "rado/jobject.h"
#include "rado/jreferencecount.h"

class ByteArray;

// Reference to a heap array of 16-bit characters shared between Strings.
// An array used by two or more references is never written.
class SharedBuffer {
 public:
  SharedBuffer();                       // no storage; shares nullReferenceCount
  explicit SharedBuffer(int capacity);  // zero-filled array of its own
  SharedBuffer(const SharedBuffer& other);
  SharedBuffer& operator=(const SharedBuffer& other);
  ~SharedBuffer();

  char16_t* characters() const { return chars_; }
  int capacity() const { return capacity_; }
  bool isShared() const { return count_.value() >= 2; }
  int32_t shareCount() const { return count_.value(); }

 private:
  void dropArray();

  char16_t* chars_;
  int capacity_;
  ReferenceCount count_;
};

// The one text type: a mutable string of 16-bit characters with value
// semantics over a shared copy-on-write buffer. End indexes of substring and
// remove are inclusive; searches give -1 when nothing is found.
class String : public Object {
 public:
  String();
  String(const char* narrow);
  String(const char16_t* wide);
  String(const char16_t* wide, int count);
  String(const String& other);
  String& operator=(const String& other);
  String& operator=(const char* narrow);
  String& operator=(const char16_t* wide);
  ~String() override;

  // Queries.
  int length() const { return length_; }
  char16_t charAt(int index) const;
  int compareTo(const char16_t* text) const;
  int compareTo(const String& other, bool ignoreCase) const;
  bool startsWith(const char16_t* prefix, int start = 0) const;
  bool startsWith(const String& prefix, int start = 0) const;
  bool endsWith(const char16_t* suffix) const;
  bool endsWith(const String& suffix) const;
  int indexOf(char16_t ch, int from = 0) const;
  int indexOf(const String& text, int from = 0) const;
  int lastIndexOf(char16_t ch, int from = -1) const;
  String substring(int from, int to) const;
  String substring(int from) const;
  // Narrow rendering, one byte per character; empty when a character is above
  // 255. Valid until the next call on this object or its destruction.
  const char* toMultiByte() const;

  // The 0-terminated characters; valid until the string is next modified.
  const char16_t* chars() const { return buffer_.characters(); }
  int capacity() const { return buffer_.capacity(); }
  // True when this string and other use the same character array.
  bool sharesBufferWith(const String& other) const { return chars() == other.chars(); }

  // In-place modification; each returns this string.
  String& append(char16_t ch);
  String& append(const char16_t* text);
  String& append(const char* narrow);
  String& append(const String& other);
  String& insert(int pos, const char16_t* text);
  String& insert(int pos, const String& other);
  String& remove(int from, int to);
  String& removeAt(int index) { return remove(index, index); }
  String& removeFrom(int index) { return remove(index, length_ - 1); }
  String& setCharAt(int index, char16_t ch);
  String& toLowerCase();
  String& trimLeft();
  String& trimRight();
  String& trim();

  static String valueOf(int value);
  static String valueOf(unsigned value, int radix);
  static String toHexString(int64_t value);
  static int lengthOf(const char16_t* text);
  static int lengthOf(const char* text);
  // True for the characters that trimming removes (controls and blanks).
  static bool isTrimmable(char16_t ch) { return ch <= 32 || (ch >= 127 && ch <= 159); }

  // Virtual operations: Object's, then equalsIgnoreCase.
  Object* clone() const override;
  bool equals(const Object* other) const override;
  int hashCode() const override;
  String toString() const override;
  const Class* getClass() const override;
  virtual bool equalsIgnoreCase(const String& other) const;

  bool operator==(const String& other) const { return compareTo(other, false) == 0; }
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator<(const String& other) const { return compareTo(other, false) < 0; }

 private:
  void assignWide(const char16_t* text, int count);
  // Makes room for k more characters and a private array.
  void ensureAppend(int k);
  void makePrivate();
  // True when text points into this string's own array.
  bool aliases(const char16_t* text) const;
  String& appendChars(const char16_t* text, int count);
  String& insertChars(int pos, const char16_t* text, int count);

  SharedBuffer buffer_;
  int length_;
  mutable ByteArray* narrow_;
};

#endif
