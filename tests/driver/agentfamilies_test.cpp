// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/agentfamilies.h"
#include "driver/tcommandfactory.h"
#include "driver/zebsettings.h"
#include "requests/trequest.h"
#include "support/printers.h"

namespace {

std::string nameOf(const AgentFamily& family) { return family.name; }

TEST(AgentFamiliesTest, RequestLetterAndCallbackOriginatorChooseTheFamily) {
  const struct {
    char16_t letter;
    const char* family;
  } letters[] = {{u'K', "Kesp2"}, {u'V', "Varnu"}, {u'X', "Varnu"}, {u'k', "Varnu"}, {u' ', "Varnu"}};
  for (const auto& c : letters) EXPECT_EQ(nameOf(familyOfAgent(c.letter)), c.family) << char(c.letter);

  const struct {
    const char16_t* originator;
    const char* family;
  } originators[] = {{u"$kesp2$", "Kesp2"}, {u"$KESP2$", "Varnu"}, {u"VSRV01", "Varnu"}, {u"", "Varnu"}};
  for (const auto& c : originators) {
    EXPECT_EQ(nameOf(familyOfOriginator(String(c.originator))), c.family) << String(c.originator).toMultiByte();
  }
}

// What every registered family must keep to, so that a new one cannot take
// another's letter, key, variable or option, nor a local command's code.
TEST(AgentFamiliesTest, RegisteredFamiliesDoNotOverlap) {
  int takesEveryOther = 0;
  std::set<char16_t> letters;
  std::set<std::string> names, options, variables;
  std::set<std::string> keys(allSettingKeys().begin(), allSettingKeys().end());
  EXPECT_EQ(keys.size(), allSettingKeys().size()) << "a settings key is given twice";
  for (const AgentFamily* family : agentFamilies()) {
    EXPECT_TRUE(names.insert(family->name).second) << family->name;
    EXPECT_EQ(family->letters == nullptr, family->originator == nullptr) << family->name;
    if (family->letters == nullptr) {
      ++takesEveryOther;
    } else {
      for (const char16_t* l = family->letters; *l != 0; ++l) {
        EXPECT_TRUE(letters.insert(*l).second) << family->name;
      }
    }
    for (const FamilyCommand* c = family->commands; c->code != 0; ++c) {
      EXPECT_NE(c->make, nullptr) << family->name << " " << c->code;
      EXPECT_LT(c->code, commandLrun) << family->name << ": the local commands are every family's";
    }
    for (const FamilyCredential* c = family->credentials; c->option != nullptr; ++c) {
      EXPECT_TRUE(options.insert(c->option).second) << c->option;
      EXPECT_TRUE(variables.insert(c->variable).second) << c->variable;
    }
    for (const FamilyEnvironmentDefault* d = family->environmentDefaults; d->variable != nullptr; ++d) {
      EXPECT_TRUE(variables.insert(d->variable).second) << d->variable;
      for (const char* text : {d->value, d->added, d->found, d->missing}) EXPECT_NE(text, nullptr) << d->variable;
    }
    EXPECT_NE(family->topologyName, nullptr) << family->name;
  }
  EXPECT_EQ(takesEveryOther, 1);
}

TEST(AgentFamiliesTest, EveryFamilysSettingsAreKeysOfOptions) {
  for (const AgentFamily* family : agentFamilies()) {
    for (const FamilySetting* s = family->settings; s->key != nullptr; ++s) {
      EXPECT_TRUE(isSettingKey(s->key)) << s->key;
      EXPECT_NE(s->apply, nullptr) << s->key;
    }
  }
  const std::vector<const char*> programs = programSettingKeys();
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_STREQ(programs[0], "VarnuName");
  EXPECT_STREQ(programs[1], "Kesp2Rexec");
}

TEST(AgentFamiliesTest, Kesp2TopologyIsNamedAfterTheServer) {
  EXPECT_EQ(familyOfOriginator(String(u"$kesp2$")).topologyName(String(u"KSRV01")), String(u"ksp2_KSRV01"));
  EXPECT_FALSE(familyOfOriginator(String(u"$kesp2$")).topologyAsksAgent);
  EXPECT_TRUE(familyOfOriginator(String(u"VSRV01")).topologyAsksAgent);
}

}  // namespace
