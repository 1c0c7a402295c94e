// SPDX-License-Identifier: Apache-2.0
#include "rado/jreferencecount.h"

#include <new>

#include "rado/radoassert.h"

// Starts at 1, and each default reference adds one, so releasing all of them brings it back to 1,
// never to 0.
int32_t nullReferenceCount = 1;

ReferenceCount::ReferenceCount() : refcnt(&nullReferenceCount) { ++*refcnt; }

ReferenceCount::ReferenceCount(const ReferenceCount& other) : refcnt(other.refcnt) {
  if (refcnt != nullptr) ++*refcnt;
}

ReferenceCount& ReferenceCount::operator=(const ReferenceCount& other) {
  // Sharing the same counter already: returning here keeps release from freeing a counter that is
  // then taken again.
  if (refcnt == other.refcnt) return *this;
  release();
  refcnt = other.refcnt;
  if (refcnt != nullptr) ++*refcnt;
  return *this;
}

ReferenceCount::~ReferenceCount() {
  if (refcnt != nullptr) release();
}

void ReferenceCount::release() {
  RADO_ASSERT(refcnt != 0, "jreferencecount", 38);
  if (--*refcnt == 0) {
    if (refcnt != &nullReferenceCount) delete refcnt;
    refcnt = nullptr;
  }
  RADO_ASSERT(nullReferenceCount > 0, "jreferencecount", 49);
}

void ReferenceCount::reset() {
  if (refcnt != nullptr) release();
  refcnt = new (std::nothrow) int32_t(1);
}
