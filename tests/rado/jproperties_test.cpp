// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rado/jproperties.h"
#include "rado/jstring.h"
#include "support/printers.h"

namespace {

// A new Properties has 32 buckets. The 25th put doubles it to 64, so 24 keys fit, three quarters
// of 32, just as 3 fit in 4 in the Hashtable tests.
TEST(PropertiesTest, GrowsTo64BucketsAtThe25thKey) {
  // The table keeps the pointers it is given, so the key and value Strings live in these vectors
  // for as long as props does.
  std::vector<std::unique_ptr<String>> keys, values;
  Properties props;
  EXPECT_EQ(props.capacity(), 32);
  for (int i = 0; i < 25; ++i) {
    keys.push_back(std::make_unique<String>(String("key").append(String::valueOf(i))));
    values.push_back(std::make_unique<String>(String::valueOf(i * 10)));
    props.put(keys.back().get(), values.back().get());
    EXPECT_EQ(props.capacity(), i < 24 ? 32 : 64) << i + 1 << " keys";
  }
  EXPECT_EQ(props.size(), 25);
  // Each lookup uses a fresh String that equals the stored key, not the stored object itself.
  for (int i = 0; i < 25; ++i) {
    String key("key");
    key.append(String::valueOf(i));
    ASSERT_NE(props.getProperty(key), nullptr) << i;
    EXPECT_EQ(*props.getProperty(key), String::valueOf(i * 10));
  }
}

// getProperty looks in the table's own entries first, then in the defaults table passed to the
// constructor. The two-argument form returns its second argument when neither table holds the key.
TEST(PropertiesTest, FallsBackToTheDefaults) {
  String host("host"), port("port"), user("user");
  String defaultHost("localhost"), defaultPort("1200"), ownPort("1300");
  Properties defaults;
  defaults.put(&host, &defaultHost);
  defaults.put(&port, &defaultPort);
  Properties props(&defaults);
  props.put(&port, &ownPort);

  struct Case {
    const char* key;
    const char* found;  // null: no table holds it
  };
  const Case cases[] = {{"host", "localhost"}, {"port", "1300"}, {"user", nullptr}};
  for (const Case& c : cases) {
    String* value = props.getProperty(String(c.key));
    // The two-argument form returns a String by value, while the one-argument form returns a
    // pointer.
    String withDefault = props.getProperty(String(c.key), String("fallback"));
    if (c.found == nullptr) {
      EXPECT_EQ(value, nullptr) << c.key;
      EXPECT_EQ(withDefault, String("fallback")) << c.key;
    } else {
      ASSERT_NE(value, nullptr) << c.key;
      EXPECT_EQ(*value, String(c.found)) << c.key;
      EXPECT_EQ(withDefault, String(c.found)) << c.key;
    }
  }
  // The defaults' own lookups never see the overriding table.
  EXPECT_EQ(*defaults.getProperty(port), String("1200"));
  EXPECT_EQ(defaults.getProperty(user), nullptr);
}

// Only the exact "Path" is found; "path" gives null.
TEST(PropertiesTest, KeysAreCaseSensitive) {
  String key("Path"), value("/bin");
  Properties props;
  props.put(&key, &value);
  EXPECT_EQ(props.getProperty(String("path")), nullptr);
  EXPECT_EQ(props.getProperty(String("Path"), String("")), String("/bin"));
}

// A value in the table's own entries that is not a String is passed over, and the lookup falls
// through to the defaults.
TEST(PropertiesTest, AValueThatIsNotAStringIsNotAProperty) {
  String key("k"), fallback("from defaults");
  Object notAString;
  Properties defaults;
  defaults.put(&key, &fallback);
  Properties props(&defaults);
  props.put(&key, &notAString);
  ASSERT_NE(props.getProperty(key), nullptr);
  EXPECT_EQ(*props.getProperty(key), String("from defaults"));
}

}  // namespace
