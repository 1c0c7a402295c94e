// SPDX-License-Identifier: Apache-2.0
#include "rado/jarray.h"

// A negative n gives an empty array without storage; slots start null.
ObjectArray::ObjectArray(int n) : length_(n > 0 ? n : 0), items_(nullptr) {
  if (length_ > 0) items_ = new Object*[length_]();
}

ObjectArray::~ObjectArray() { delete[] items_; }
