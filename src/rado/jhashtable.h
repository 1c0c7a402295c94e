// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JHASHTABLE_H
#define RADO_JHASHTABLE_H

#include <cstdint>

#include "rado/jobject.h"

class HashtableEnumerator;

// Base of the keyed tables; adds nothing but its virtual destructor.
class Dictionary : public Object {};

// Base of the enumerators; adds nothing but its virtual destructor.
class Enumeration : public Object {};

// One key-value pair of a Hashtable, linked into its bucket's chain.
class HashtableEntry : public Object {
 public:
  HashtableEntry(uint32_t keyHash, Object* entryKey, Object* entryValue, HashtableEntry* nextEntry)
      : hash(keyHash), key(entryKey), value(entryValue), next(nextEntry) {}

  uint32_t hash;  // the key's hashCode
  Object* key;
  Object* value;
  HashtableEntry* next;
};

// Maps Object keys to Object values by the keys' hashCode and equals. The
// table owns its entries, never the keys or values. Null keys and values are
// refused. Grows by doubling once the entries exceed 75% of the buckets.
class Hashtable : public Dictionary {
 public:
  explicit Hashtable(int initialCapacity);
  Hashtable(const Hashtable&) = delete;
  Hashtable& operator=(const Hashtable&) = delete;
  ~Hashtable() override;

  // Null for a null key or a key not present.
  virtual Object* get(const Object* key) const;
  // 1 when the table has no entry, else 0.
  virtual int isEmpty() const;
  // The key's previous value, or null. A null key or value stores nothing.
  virtual Object* put(Object* key, Object* value);
  // The removed entry's value, or null when the key is null or not present.
  virtual Object* remove(const Object* key);
  virtual int size() const;
  // New enumerators over the keys or the values; the caller owns them. The
  // table must not change while one is in use.
  virtual HashtableEnumerator* keys() const;
  virtual HashtableEnumerator* elements() const;

  int capacity() const { return capacity_; }

 private:
  friend class HashtableEnumerator;

  HashtableEntry* find(const Object* key, uint32_t hash) const;
  int bucketOf(uint32_t hash) const { return static_cast<int>(hash % static_cast<uint32_t>(capacity_)); }
  void grow();

  HashtableEntry** buckets_;
  int capacity_;
  int count_;
  int loadFactor_;  // percent
};

// Walks a Hashtable's keys or values in bucket order, and within a bucket
// from the most recently inserted entry.
class HashtableEnumerator : public Enumeration {
 public:
  HashtableEnumerator(const Hashtable* table, int keys);

  // 1 while an element is pending, else 0.
  virtual int hasMoreElements() const;
  // The pending element (null when none), then moves on.
  virtual Object* nextElement();

 private:
  void advance();

  const Hashtable* table_;
  int bucketIndex_;
  HashtableEntry* current_;
  Object* pending_;
  int keys_;
};

#endif
