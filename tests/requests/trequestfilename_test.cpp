// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "requests/trequestfilename.h"
#include "support/printers.h"

namespace {

TEST(TRequestFileNameTest, Parse) {
  struct Case {
    const char16_t* text;
    const char16_t* base;
    const char16_t* serverName;
    int sequenceNumber;
    const char16_t* phase;
    const char16_t* fileName;
  };
  // Fields are split on the separator with empty pieces skipped, so "a##b" and "#a#b" both read as
  // "a#b"; missing fields become none, 0 and parsing; pieces after the fourth are dropped; the
  // sequence number takes only leading digits, so "12ab" gives 12 and "x7" gives 0.
  const Case cases[] = {
      {u"_", u"_", u"none", 0, u"parsing", u"_#none#0#parsing"},
      {u"job1", u"job1", u"none", 0, u"parsing", u"job1#none#0#parsing"},
      {u"job1#srv01#42#send", u"job1", u"srv01", 42, u"send", u"job1#srv01#42#send"},
      {u"a#b", u"a", u"b", 0, u"parsing", u"a#b#0#parsing"},
      {u"a##b#-3#x#extra", u"a", u"b", -3, u"x", u"a#b#-3#x"},
      {u"#a#b", u"a", u"b", 0, u"parsing", u"a#b#0#parsing"},
      {u"a#b#12ab#x", u"a", u"b", 12, u"x", u"a#b#12#x"},
      {u"a#b#x7#y", u"a", u"b", 0, u"y", u"a#b#0#y"},
      {u"", u"", u"none", 0, u"parsing", u"#none#0#parsing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).toMultiByte());
    // Each case starts from a name with all four fields set, so the checks show that parse
    // replaces the old fields instead of keeping them.
    TRequestFileName name(u"old#srv#9#phase");
    name.parse(c.text);
    EXPECT_EQ(name.getBase(), String(c.base));
    EXPECT_EQ(name.getServerName(), String(c.serverName));
    EXPECT_EQ(name.getSequenceNumber(), c.sequenceNumber);
    EXPECT_EQ(name.getPhase(), String(c.phase));
    // The file name is rebuilt from the fields, not copied from the text: "a##b#-3#x#extra" comes
    // back as "a#b#-3#x".
    EXPECT_EQ(name.getFileName(), String(c.fileName));
  }
}

TEST(TRequestFileNameTest, FieldsChangeTheFileName) {
  TRequestFileName name(u"job1");
  name.setServerName(u"srv01");
  name.setSequenceNumber(-7);
  name.setPhase(u"install");
  EXPECT_EQ(name.getFileName(), String(u"job1#srv01#-7#install"));
}

TEST(TRequestFileNameTest, ServerNameIsOneHarmlessWord) {
  struct Case {
    const char16_t* name;
    bool accepted;
  };
  // Accepted are letters, digits, '-', '.', '_' and non-ASCII letters; rejected are the empty
  // name, "." and "..", path and drive characters, the separator, wildcards, quotes, redirection
  // and pipe, space, tab, DEL and a leading '-'.
  const Case cases[] = {
      {u"SRV01", true},
      {u"srv-01.example_1", true},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"../srv01", false},
      {u"a\\b", false},
      {u"C:srv", false},
      {u"srv#42", false},
      {u"SRV0*", false},
      {u"SRV0?", false},
      {u"a\"b", false},
      {u"a<b", false},
      {u"a|b", false},
      {u"SRV01 -u", false},
      {u"a\tb", false},
      {u"a\x7f", false},
      {u"\u00e9t\u00e9", true},
      // Not taken for an option by the agent's tool.
      {u"-uevil", false},
      {u"srv-", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.accepted, TRequestFileName::isServerName(String(c.name))) << String(c.name).toMultiByte();
  }
  // Longer names than 64 characters make names no folder can hold.
  EXPECT_TRUE(TRequestFileName::isServerName(String(std::u16string(64, u'a').c_str())));
  EXPECT_FALSE(TRequestFileName::isServerName(String(std::u16string(65, u'a').c_str())));
  EXPECT_FALSE(TRequestFileName::isServerName(String(std::u16string(300, u'a').c_str())));
  // The separator in force is what a name must not hold.
  TRequestFileName::setSeparator(u'!');
  const bool bang = TRequestFileName::isServerName(String(u"a!b"));
  const bool hash = TRequestFileName::isServerName(String(u"a#b"));
  // The separator is put back before the expectations run, so a failing check cannot leave '!' in
  // force for later tests.
  TRequestFileName::setSeparator(u'#');
  EXPECT_FALSE(bang);
  EXPECT_TRUE(hash);
}

TEST(TRequestFileNameTest, SeparatorIsProcessWide) {
  // This also confirms that earlier tests put the separator back.
  ASSERT_EQ(TRequestFileName::getSeparator(), u'#');
  TRequestFileName::setSeparator(u'!');
  // With '!' in force, '#' is an ordinary character, so the phase reads "c#d".
  TRequestFileName name(u"a!b!3!c#d");
  // The file name is read before the separator is put back, so it is read under the same separator
  // the name was parsed with.
  String fileName = name.getFileName();
  TRequestFileName::setSeparator(u'#');
  EXPECT_EQ(name.getBase(), String(u"a"));
  EXPECT_EQ(name.getPhase(), String(u"c#d"));
  EXPECT_EQ(fileName, String(u"a!b!3!c#d"));
}

}  // namespace
