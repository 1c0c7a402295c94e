// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JOBJECT_H
#define RADO_JOBJECT_H

class String;

// Run-time class record: one static instance per class that overrides
// getClass; two objects are of the same class when their records are the same.
struct Class {
  const char* name;
};

// Root of the foundation's classes. Virtual operations, in slot order:
// destructor, clone, equals, hashCode, toString, getClass.
class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  virtual Object* clone() const;
  virtual bool equals(const Object* other) const;
  virtual int hashCode() const;
  virtual String toString() const;
  virtual const Class* getClass() const;

  bool isSameClass(const Object* other) const;

 protected:
  // The object's own address while it is alive, null once destroyed.
  const Object* thisObject;
};

// Returns the record of the given name, created on first use. Each class that
// overrides getClass keeps one through this helper in a function-local static.
#define RADO_CLASS_RECORD(literal)         \
  do {                                     \
    static const Class record = {literal}; \
    return &record;                        \
  } while (0)

#endif
