// SPDX-License-Identifier: Apache-2.0
#include <cstring>

#include "rado/jarray.h"

// A size of zero or less allocates an empty block, so delete[] always has a block to free.
ByteArray::ByteArray(int n) : size_(n), bytes_(new uint8_t[n > 0 ? n : 0]) {}

ByteArray::ByteArray(const ByteArray& other)
    : Array(), size_(other.size_), bytes_(new uint8_t[other.size_ > 0 ? other.size_ : 0]) {
  // Empty blocks skip memcpy altogether.
  if (size_ > 0) std::memcpy(bytes_, other.bytes_, static_cast<size_t>(size_));
}

ByteArray::~ByteArray() { delete[] bytes_; }
