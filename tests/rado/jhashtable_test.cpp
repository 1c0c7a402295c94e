// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rado/jhashtable.h"
#include "rado/jstring.h"
#include "support/printers.h"

namespace {

// A key whose hash code is chosen by the test; keys are equal by id.
class Key : public Object {
 public:
  // The hash and the id are set apart so that a test can give two unequal keys one bucket (same
  // hash, different id), or look up with a second object that equals a stored key (same id).
  Key(int hash, int id) : hash_(hash), id_(id) {}
  // dynamic_cast yields null for anything that is not a Key, so a Key never equals a String or a
  // plain Object; the hash plays no part in equality.
  bool equals(const Object* other) const override {
    const Key* k = dynamic_cast<const Key*>(other);
    return k != nullptr && k->id_ == id_;
  }
  // Returns the chosen value exactly, negatives included, so a test can steer a key to a known
  // bucket.
  int hashCode() const override { return hash_; }

 private:
  int hash_;
  int id_;
};

// keys() and elements() hand back an enumerator that the caller must delete; the unique_ptr
// deletes it when drain returns. The elements come back in enumeration order.
std::vector<Object*> drain(HashtableEnumerator* e) {
  std::unique_ptr<HashtableEnumerator> owned(e);
  std::vector<Object*> out;
  while (owned->hasMoreElements()) out.push_back(owned->nextElement());
  // Asking once more past the last element must give null rather than fail.
  EXPECT_EQ(owned->nextElement(), nullptr);
  return out;
}

// put gives back the value it replaced, or null for a new key, so the first two puts expect null.
TEST(HashtableTest, PutGetAndReplace) {
  Hashtable table(8);
  String k1("alpha"), k2("beta"), v1("1"), v2("2"), v3("3");
  EXPECT_EQ(table.isEmpty(), 1);
  EXPECT_EQ(table.put(&k1, &v1), nullptr);
  EXPECT_EQ(table.put(&k2, &v2), nullptr);
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(table.isEmpty(), 0);

  String lookup("alpha");  // an equal key, not the same object
  EXPECT_EQ(table.get(&lookup), &v1);
  // An equal key replaces the stored value instead of adding an entry: the old value &v1 comes
  // back and the size stays 2.
  EXPECT_EQ(table.put(&lookup, &v3), &v1);
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(table.get(&k1), &v3);

  String missing("gamma");
  EXPECT_EQ(table.get(&missing), nullptr);
}

// A null key or value is never stored: put returns null and leaves the size at 0. get and remove
// with a null key also give null.
TEST(HashtableTest, NullKeysAndValuesAreRefused) {
  Hashtable table(8);
  String k("k"), v("v");
  EXPECT_EQ(table.put(nullptr, &v), nullptr);
  EXPECT_EQ(table.put(&k, nullptr), nullptr);
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.get(nullptr), nullptr);
  EXPECT_EQ(table.remove(nullptr), nullptr);
}

TEST(HashtableTest, RemoveUnlinksAnywhereInTheChain) {
  // Three keys in one bucket; the chain is 3, 2, 1 (newest first).
  Key k1(5, 1), k2(5, 2), k3(5, 3), absent(5, 4);
  String v1("1"), v2("2"), v3("3");
  struct Removal {
    Key* key;
    String* value;
  };
  // Each order starts from a fresh table, so removing the chain's middle, head and tail is each
  // seen first once.
  const std::vector<std::vector<Removal>> orders = {
      {{&k2, &v2}, {&k3, &v3}, {&k1, &v1}},  // middle first
      {{&k3, &v3}, {&k1, &v1}, {&k2, &v2}},  // head first
      {{&k1, &v1}, {&k2, &v2}, {&k3, &v3}},  // tail first
  };
  for (const auto& order : orders) {
    Hashtable table(4);
    table.put(&k1, &v1);
    table.put(&k2, &v2);
    table.put(&k3, &v3);
    for (size_t i = 0; i < order.size(); ++i) {
      // A key of the same hash but another id walks the whole chain, finds no match and changes
      // nothing.
      EXPECT_EQ(table.remove(&absent), nullptr);
      EXPECT_EQ(table.remove(order[i].key), order[i].value);
      EXPECT_EQ(table.get(order[i].key), nullptr);
      // A second remove of the same key must find nothing, which shows that no duplicate entry was
      // left behind.
      EXPECT_EQ(table.remove(order[i].key), nullptr);
      // The size drops by one per removal: after the first removal (i = 0) it is 3 - 0 - 1 = 2.
      EXPECT_EQ(table.size(), static_cast<int>(order.size() - i - 1));
      // Every key not yet removed must still be reachable, so unlinking an entry never cuts off
      // the entries behind it.
      for (size_t j = i + 1; j < order.size(); ++j) EXPECT_EQ(table.get(order[j].key), order[j].value);
    }
    EXPECT_EQ(table.isEmpty(), 1);
  }
  EXPECT_EQ(v2, String("2"));  // values outlive their entries
}

TEST(HashtableTest, CollidingKeysAreToldApartByEquals) {
  Hashtable table(16);
  Key a(7, 1), b(7, 2), c(23, 3);  // 7 and 23 share bucket 7
  String va("a"), vb("b"), vc("c");
  table.put(&a, &va);
  table.put(&b, &vb);
  table.put(&c, &vc);
  EXPECT_EQ(table.get(&a), &va);
  EXPECT_EQ(table.get(&b), &vb);
  EXPECT_EQ(table.get(&c), &vc);
  // This key has hash 7 like a and b but id 9, so every equals on the chain fails and get returns
  // null.
  Key stranger(7, 9);
  EXPECT_EQ(table.get(&stranger), nullptr);

  // String keys that differ only in case are different keys.
  String upper("Name"), lower("name"), vu("U"), vl("L");
  table.put(&upper, &vu);
  table.put(&lower, &vl);
  EXPECT_EQ(table.get(&upper), &vu);
  EXPECT_EQ(table.get(&lower), &vl);
  // The total is the three Keys plus the two Strings "Name" and "name".
  EXPECT_EQ(table.size(), 5);
}

TEST(HashtableTest, NegativeHashCodesAreTakenAsUnsigned) {
  Hashtable table(32);
  Key low(30, 1), high(-1, 2);  // -1 is 0xFFFFFFFF: bucket 31
  String v1("1"), v2("2");
  table.put(&high, &v2);
  table.put(&low, &v1);
  EXPECT_EQ(table.get(&high), &v2);
  // low (30 % 32 = 30) comes out before high (bucket 31) even though it went in later, because
  // enumeration goes by ascending bucket.
  EXPECT_EQ(drain(table.keys()), (std::vector<Object*>{&low, &high}));
}

TEST(HashtableTest, EnumerationGoesByBucketThenNewestFirst) {
  Hashtable table(8);
  Key a(1, 1), b(9, 2), c(2, 3), d(17, 4);  // 1, 9 and 17 share bucket 1
  String va("a"), vb("b"), vc("c"), vd("d");
  table.put(&c, &vc);
  table.put(&a, &va);
  table.put(&b, &vb);
  table.put(&d, &vd);
  // With capacity 8, bucket 1 holds d, b, a (newest first), and c is alone in bucket 2. elements()
  // gives the values in the same order as keys().
  EXPECT_EQ(drain(table.keys()), (std::vector<Object*>{&d, &b, &a, &c}));
  EXPECT_EQ(drain(table.elements()), (std::vector<Object*>{&vd, &vb, &va, &vc}));
}

TEST(HashtableTest, EnumerationOfAnEmptyTableHasNothing) {
  Hashtable table(4);
  std::unique_ptr<HashtableEnumerator> e(table.keys());
  EXPECT_EQ(e->hasMoreElements(), 0);
  EXPECT_EQ(e->nextElement(), nullptr);
  // The enumerator's class record is named "Object".
  EXPECT_STREQ(e->getClass()->name, "Object");
}

TEST(HashtableTest, GrowthRehashesEachChainOntoTheFront) {
  // Capacity 4 holds 3 entries; the 4th doubles it before going in.
  Hashtable table(4);
  Key k0(0, 0), k4(4, 1), k8(8, 2), k1(1, 3);
  String v("v");
  table.put(&k0, &v);
  table.put(&k4, &v);
  table.put(&k8, &v);
  // Three entries fit into capacity 4 without growth.
  EXPECT_EQ(table.capacity(), 4);
  // All three hashes are 0 modulo 4, so they form one chain, newest first.
  EXPECT_EQ(drain(table.keys()), (std::vector<Object*>{&k8, &k4, &k0}));

  // This fourth entry makes the table double to 8 before k1 is stored; k1 then goes into bucket 1.
  table.put(&k1, &v);
  EXPECT_EQ(table.capacity(), 8);
  // Bucket 0 of the old table was 8, 4, 0: 8 and 0 stay in bucket 0 and come
  // out reversed; 4 moves to bucket 4; 1 went in after the growth.
  EXPECT_EQ(drain(table.keys()), (std::vector<Object*>{&k0, &k8, &k1, &k4}));
  // Every key is still found after the rehash, whichever bucket it moved to.
  for (Key* k : {&k0, &k4, &k8, &k1}) EXPECT_EQ(table.get(k), &v);
}

TEST(HashtableTest, ACapacityBelowOneStillWorks) {
  // Capacity 0 is accepted; the put and get below must still work.
  Hashtable table(0);
  String k("k"), v("v");
  table.put(&k, &v);
  EXPECT_EQ(table.get(&k), &v);
}

}  // namespace
