// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "rado/jsizes.h"

namespace {

// Checks the two sizing helpers against int overflow. blockCapacity is expected to round a needed
// count up to a multiple of the block: 129 with block 128 gives 256, and 0 gives 0. Any result
// above INT_MAX, or a negative need, gives -1. grownCapacity is expected to double the current
// size when the increment is 0 and to add the increment otherwise, going on until the index fits
// (64 toward 200 gives 128, then 256). It returns -1 once the result would leave the int range.
TEST(SizesTest, BlockCapacityStopsAtTheLargestInt) {
  const struct {
    int64_t needed;
    int block;
    int capacity;
  } cases[] = {
      {1, 128, 128},
      {128, 128, 128},
      {129, 128, 256},
      {0, 128, 0},
      {(1LL << 30) * 2 - 128, 128, INT_MAX - 127},  // the largest 128-multiple that is an int
      {(1LL << 30) * 2 - 127, 128, -1},
      {(1LL << 31) + 1, 128, -1},  // s.append(s) on 2^30 characters, and the terminator
      {INT64_MAX - 10, 128, -1},
      {-1, 128, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(sizes::blockCapacity(c.needed, c.block), c.capacity) << c.needed;
}

TEST(SizesTest, GrownCapacityStopsAtTheLargestInt) {
  const struct {
    int current;
    int increment;
    int64_t index;
    int capacity;
  } cases[] = {
      {64, 0, 64, 128},          {64, 0, 200, 256},
      {64, 10, 64, 74},          {1 << 29, 0, 1 << 29, 1 << 30},
      {1 << 30, 0, 1 << 30, -1},  // doubling 2^30 wraps an int
      {1, INT_MAX, 1, -1},       {INT_MAX - 1, 0, INT_MAX - 1, -1},
      {64, 0, INT_MAX, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sizes::grownCapacity(c.current, c.increment, c.index), c.capacity)
        << c.current << " + " << c.increment << " for " << c.index;
  }
}

}  // namespace
