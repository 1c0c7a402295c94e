// SPDX-License-Identifier: Apache-2.0
#include "rado/jhashtable.h"

#include <climits>

#include "rado/jsizes.h"

// The capacity is at least 1, so bucketOf never takes a remainder by zero; the load factor is in
// percent.
Hashtable::Hashtable(int initialCapacity)
    : buckets_(nullptr), capacity_(initialCapacity > 0 ? initialCapacity : 1), count_(0), loadFactor_(75) {
  // The trailing () sets every bucket to null.
  buckets_ = new HashtableEntry*[capacity_]();
}

// Only the entries are freed; the keys and values they point to are left alone.
Hashtable::~Hashtable() {
  for (int i = 0; i < capacity_; ++i) {
    HashtableEntry* entry = buckets_[i];
    while (entry != nullptr) {
      HashtableEntry* next = entry->next;
      delete entry;
      entry = next;
    }
  }
  delete[] buckets_;
}

HashtableEntry* Hashtable::find(const Object* key, uint32_t hash) const {
  for (HashtableEntry* e = buckets_[bucketOf(hash)]; e != nullptr; e = e->next) {
    // The stored hash is compared first, so equals runs only on entries whose hashes match.
    if (e->hash == hash && e->key->equals(key)) return e;
  }
  return nullptr;
}

Object* Hashtable::get(const Object* key) const {
  if (key == nullptr) return nullptr;
  // The hash is read as unsigned, so a negative hashCode still lands in a bucket: -1 becomes
  // 4294967295, which is bucket 15 of 16.
  HashtableEntry* e = find(key, static_cast<uint32_t>(key->hashCode()));
  return e != nullptr ? e->value : nullptr;
}

int Hashtable::isEmpty() const { return size() == 0 ? 1 : 0; }

Object* Hashtable::put(Object* key, Object* value) {
  // A refused pair also returns null, just as a new key does.
  if (key == nullptr || value == nullptr) return nullptr;
  const uint32_t hash = static_cast<uint32_t>(key->hashCode());
  // An existing key keeps its original key object; only the value is replaced.
  if (HashtableEntry* e = find(key, hash)) {
    Object* old = e->value;
    e->value = value;
    return old;
  }
  if (count_ == INT_MAX) return nullptr;  // the count cannot grow: unchanged
  ++count_;
  // The product is taken in long long so that it cannot overflow; with capacity 4 the limit is
  // 4*75/100 = 3, so the fourth entry grows the table.
  if (count_ > static_cast<long long>(capacity_) * loadFactor_ / 100) grow();
  // The bucket is chosen after any growth, since bucketOf depends on the current capacity.
  int bucket = bucketOf(hash);
  buckets_[bucket] = new HashtableEntry(hash, key, value, buckets_[bucket]);
  return nullptr;
}

// Doubles the buckets. Entries move bucket by bucket, each to the front of
// its new chain, so a chain that stays together comes out reversed. Past the
// largest int the buckets stay as they are and the chains grow longer.
void Hashtable::grow() {
  const int doubled = sizes::grownCapacity(capacity_, 0, capacity_);
  if (doubled < 0) return;
  HashtableEntry** old = buckets_;
  const int oldCapacity = capacity_;
  capacity_ = doubled;
  buckets_ = new HashtableEntry*[capacity_]();
  for (int i = 0; i < oldCapacity; ++i) {
    HashtableEntry* e = old[i];
    while (e != nullptr) {
      HashtableEntry* next = e->next;
      // Each entry moves by its stored hash, so no key's hashCode is called again.
      int bucket = bucketOf(e->hash);
      e->next = buckets_[bucket];
      buckets_[bucket] = e;
      e = next;
    }
  }
  delete[] old;
}

// Removal never shrinks the buckets.
Object* Hashtable::remove(const Object* key) {
  if (key == nullptr) return nullptr;
  const uint32_t hash = static_cast<uint32_t>(key->hashCode());
  const int bucket = bucketOf(hash);
  HashtableEntry* previous = nullptr;
  for (HashtableEntry* e = buckets_[bucket]; e != nullptr; previous = e, e = e->next) {
    if (e->hash != hash || !e->key->equals(key)) continue;
    // The head of a chain is unlinked through the bucket itself; any other entry is unlinked
    // through its predecessor.
    if (previous == nullptr) {
      buckets_[bucket] = e->next;
    } else {
      previous->next = e->next;
    }
    Object* value = e->value;
    delete e;
    --count_;
    return value;
  }
  return nullptr;
}

int Hashtable::size() const { return count_; }

HashtableEnumerator* Hashtable::keys() const { return new HashtableEnumerator(this, 1); }

HashtableEnumerator* Hashtable::elements() const { return new HashtableEnumerator(this, 0); }

HashtableEnumerator::HashtableEnumerator(const Hashtable* table, int keys)
    : table_(table), bucketIndex_(0), current_(nullptr), pending_(nullptr), keys_(keys) {
  // The first element is fetched at once, so hasMoreElements is right before any nextElement.
  advance();
}

int HashtableEnumerator::hasMoreElements() const { return pending_ != nullptr ? 1 : 0; }

Object* HashtableEnumerator::nextElement() {
  Object* element = pending_;
  advance();
  return element;
}

void HashtableEnumerator::advance() {
  if (current_ == nullptr) {
    while (bucketIndex_ < table_->capacity_ && table_->buckets_[bucketIndex_] == nullptr) ++bucketIndex_;
    // bucketIndex_ moves past the bucket it takes, so the next scan starts at the following one.
    if (bucketIndex_ < table_->capacity_) current_ = table_->buckets_[bucketIndex_++];
  }
  if (current_ == nullptr) {
    pending_ = nullptr;
    return;
  }
  // A nonzero keys_ yields keys; zero yields values.
  pending_ = keys_ ? current_->key : current_->value;
  current_ = current_->next;
}
