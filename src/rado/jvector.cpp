// SPDX-License-Identifier: Apache-2.0
#include "rado/jvector.h"

#include "rado/jarray.h"
#include "rado/jsizes.h"

// A capacity below 1 becomes 64 and a negative increment is stored as 0, so the storage always
// holds at least one slot.
Vector::Vector(int initialCapacity, int capacityIncrement)
    : storage_(new ObjectArray(initialCapacity < 1 ? 64 : initialCapacity)),
      count_(0),
      capacityIncrement_(capacityIncrement > 0 ? capacityIncrement : 0) {}

Vector::Vector(const Vector& other)
    : Object(other),
      storage_(new ObjectArray(other.capacity())),
      count_(other.count_),
      capacityIncrement_(other.capacityIncrement_) {
  for (int i = 0; i < count_; ++i) (*storage_)[i] = (*other.storage_)[i];
}

Vector::~Vector() { delete storage_; }

int Vector::capacity() const { return storage_->length(); }

Object* Vector::elementAt(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return (*storage_)[index];
}

void Vector::setElementAt(Object* obj, int index) {
  if (index < 0 || index >= count_) return;
  (*storage_)[index] = obj;
}

// When the storage cannot grow (past the largest int) the vector stays
// unchanged, and so does the size returned.
int Vector::addElement(Object* obj) {
  // Asking for slot count_ returns at once while a free slot remains, and grows the storage only
  // when it is full.
  ensureCapacity(count_);
  if (count_ >= capacity()) return count_;  // no room can be made: unchanged
  (*storage_)[count_] = obj;
  return ++count_;
}

void Vector::removeElementAt(int index) {
  if (index < 0 || index >= count_) return;
  // Example: with count 3, removing index 0 moves slots 1 and 2 to 0 and 1, then the old last slot
  // is nulled and count becomes 2.
  for (int i = index; i < count_ - 1; ++i) (*storage_)[i] = (*storage_)[i + 1];
  (*storage_)[count_ - 1] = nullptr;
  --count_;
}

void Vector::ensureCapacity(int minIndex) {
  if (minIndex < storage_->length()) return;
  int capacity = sizes::grownCapacity(storage_->length(), capacityIncrement_, minIndex);
  // A negative result means the grown size would pass the largest int; addElement detects this by
  // finding count_ still at capacity.
  if (capacity < 0) return;  // past the largest int: the storage stays
  ObjectArray* grown = new ObjectArray(capacity);
  for (int i = 0; i < count_; ++i) (*grown)[i] = (*storage_)[i];
  delete storage_;
  storage_ = grown;
}

Object* Vector::clone() const { return new Vector(*this); }
