// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JREFERENCECOUNT_H
#define RADO_JREFERENCECOUNT_H

#include <cstdint>

// Counter shared by every buffer that has no storage of its own yet. It
// starts at 1 and that first reference is never released.
extern int32_t nullReferenceCount;

// A reference to a shared heap counter.
class ReferenceCount {
 public:
  ReferenceCount();  // shares nullReferenceCount
  ReferenceCount(const ReferenceCount& other);
  ReferenceCount& operator=(const ReferenceCount& other);
  virtual ~ReferenceCount();

  // Decrements the counter; frees it and forgets it when it reaches 0.
  void release();
  // Releases, then starts a fresh counter of 1.
  void reset();

  int32_t value() const { return refcnt != nullptr ? *refcnt : 0; }

 private:
  int32_t* refcnt;
};

#endif
