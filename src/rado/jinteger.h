// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JINTEGER_H
#define RADO_JINTEGER_H

#include "rado/jobject.h"
#include "rado/jstring.h"

// A boxed 32-bit integer and the conversions between int and text. Not an
// Object: its virtual operations are only the destructor, toString and
// getClass.
class Integer {
 public:
  explicit Integer(int value) : value_(value) {}
  virtual ~Integer() = default;

  int intValue() const { return value_; }

  // Decimal text of the value.
  virtual String toString() const;
  // The record named "Integer".
  virtual const Class* getClass() const;

  // Digits of the magnitude in radix (lower-case letters), after a "-" for a
  // negative value; the smallest int is handled.
  static String toString(int value, int radix);
  // An optional "-", then digits up to the first character that is not a
  // digit of the radix. No "+", no white space, no overflow check (wraps
  // around); 0 when no digit starts the text.
  static int parseInt(const String& s, int radix);

 private:
  int value_;
};

#endif
