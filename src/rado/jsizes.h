// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JSIZES_H
#define RADO_JSIZES_H

#include <climits>
#include <cstdint>

// Size arithmetic of the foundation's containers. Sizes are computed in 64
// bits, so nothing wraps; a result that would pass the largest int is -1,
// and the container then stays as it is.
namespace sizes {

// The least multiple of block that holds needed elements.
inline int blockCapacity(int64_t needed, int block) {
  if (needed < 0 || needed > INT_MAX || block < 1) return -1;
  int64_t capacity = (needed + block - 1) / block * block;
  return capacity > INT_MAX ? -1 : static_cast<int>(capacity);
}

// The capacity grown from current, by increment at a time (doubling when
// increment is 0), until index lies below it.
inline int grownCapacity(int current, int increment, int64_t index) {
  if (current < 1 || increment < 0 || index < 0 || index >= INT_MAX) return -1;
  int64_t capacity = current;
  while (index >= capacity) capacity = increment > 0 ? capacity + increment : capacity * 2;
  return capacity > INT_MAX ? -1 : static_cast<int>(capacity);
}

}  // namespace sizes

#endif
