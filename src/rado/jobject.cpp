// SPDX-License-Identifier: Apache-2.0
#include "rado/jobject.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "rado/jstring.h"
#include "rado/radoassert.h"

void radoAssertFailed(const char* expression, const char* unit, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, unit, line);
  std::fflush(stderr);
  std::abort();
}

Object::Object() : thisObject(this) {}

Object::Object(const Object&) : thisObject(this) {}

Object::~Object() {
  // Volatile access: the clearing store would otherwise be dropped as dead,
  // since the object's lifetime ends here, and a second destruction missed.
  const Object* volatile* self = &thisObject;
  if (*self != this) radoAssertFailed("thisObject == this", "jobject", 36);
  *self = nullptr;
}

Object* Object::clone() const { return nullptr; }

bool Object::equals(const Object* other) const { return isSameClass(other) && other == this; }

// Addresses are 64 bits wide here; the hash keeps their low 32 bits.
int Object::hashCode() const { return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))); }

String Object::toString() const {
  static const char digits[] = "0123456789ABCDEF";
  String text(getClass()->name);
  text.append('@');
  uint32_t h = static_cast<uint32_t>(hashCode());
  for (int shift = 28; shift >= 0; shift -= 4) {
    text.append(static_cast<char16_t>(digits[(h >> shift) & 0xF]));
  }
  return text;
}

const Class* Object::getClass() const { RADO_CLASS_RECORD("Object"); }

bool Object::isSameClass(const Object* other) const {
  if (other == nullptr) return false;
  return getClass() == other->getClass();
}
