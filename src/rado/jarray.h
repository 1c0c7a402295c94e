// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JARRAY_H
#define RADO_JARRAY_H

#include <cstdint>

#include "rado/jstring.h"

class Object;

// Common base of the fixed-size arrays.
class Array {
 public:
  virtual ~Array() = default;
};

// A fixed block of raw bytes.
class ByteArray : public Array {
 public:
  explicit ByteArray(int n);
  ByteArray(const ByteArray& other);
  ByteArray& operator=(const ByteArray&) = delete;
  ~ByteArray() override;

  int size() const { return size_; }
  // Address of byte i; no bounds test.
  uint8_t* at(int i) const { return bytes_ + i; }
  uint8_t* bytes() const { return bytes_; }

 private:
  int size_;
  uint8_t* bytes_;
};

// A fixed array of object pointers, all null at first. The array owns its
// slots, not the objects they point to.
class ObjectArray : public Array {
 public:
  explicit ObjectArray(int n);
  ObjectArray(const ObjectArray&) = delete;
  ObjectArray& operator=(const ObjectArray&) = delete;
  ~ObjectArray() override;

  int length() const { return length_; }
  // Slot i; no bounds test.
  Object*& operator[](int i) { return items_[i]; }
  Object* operator[](int i) const { return items_[i]; }

 private:
  int length_;
  Object** items_;
};

// A fixed array of String values. Copies share the strings' character
// buffers until one side changes an element.
class StringArray : public Array {
 public:
  explicit StringArray(int n = 0);
  StringArray(const StringArray& other);
  StringArray& operator=(const StringArray& other);
  ~StringArray() override;

  int length() const { return length_; }
  // Element i; no bounds test.
  String& operator[](int i) { return items_[i]; }
  const String& operator[](int i) const { return items_[i]; }

  // A new heap block in the layout of a process environment: each element's
  // narrow text and a 0 byte, then one more 0 byte. The caller owns it.
  ByteArray* toMultiByteBlock() const;

 private:
  int length_;
  String* items_;
};

#endif
