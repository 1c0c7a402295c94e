// SPDX-License-Identifier: Apache-2.0
#include <utility>

#include "rado/jarray.h"

// A zero or negative n leaves items_ null, which delete[] accepts.
StringArray::StringArray(int n) : length_(n > 0 ? n : 0), items_(nullptr) {
  if (length_ > 0) items_ = new String[length_];
}

StringArray::StringArray(const StringArray& other) : StringArray(other.length_) {
  for (int i = 0; i < length_; ++i) items_[i] = other.items_[i];
}

StringArray& StringArray::operator=(const StringArray& other) {
  if (this != &other) {
    // Built before anything changes; after the swaps copy holds the old items and frees them on
    // leaving scope.
    StringArray copy(other);
    std::swap(length_, copy.length_);
    std::swap(items_, copy.items_);
  }
  return *this;
}

StringArray::~StringArray() { delete[] items_; }
