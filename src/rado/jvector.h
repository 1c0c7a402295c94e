// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JVECTOR_H
#define RADO_JVECTOR_H

#include "rado/jobject.h"
#include "rado/jstring.h"

class ObjectArray;

// A growable list of pointers to heap objects. The vector never frees the
// objects: not on removal, not on its own destruction. Whoever creates an
// element decides its lifetime.
class Vector : public Object {
 public:
  // A capacity below 1 means 64; an increment of 0 doubles on growth.
  explicit Vector(int initialCapacity = 64, int capacityIncrement = 0);
  // Shares the source's elements in new storage of the same capacity.
  Vector(const Vector& other);
  Vector& operator=(const Vector&) = delete;
  ~Vector() override;

  int size() const { return count_; }
  int capacity() const;
  // Null when index is out of range.
  Object* elementAt(int index) const;
  // Does nothing when index is out of range.
  void setElementAt(Object* obj, int index);
  // Appends obj and returns the new size.
  int addElement(Object* obj);
  // Closes the gap; the removed object is left alive. Out of range: nothing.
  void removeElementAt(int index);
  // Grows the storage until minIndex is a valid slot.
  void ensureCapacity(int minIndex);

  Object* clone() const override;

 private:
  ObjectArray* storage_;
  int count_;
  int capacityIncrement_;
};

// A vector whose elements are heap Strings; the elements still belong to
// whoever put them in.
class StringVector : public Vector {
 public:
  explicit StringVector(int initialCapacity = 64, int capacityIncrement = 0)
      : Vector(initialCapacity, capacityIncrement) {}

  String* elementAt(int index) const { return static_cast<String*>(Vector::elementAt(index)); }
};

#endif
