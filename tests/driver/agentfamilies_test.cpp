// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/agentfamilies.h"
#include "driver/tcommandfactory.h"
#include "driver/zebcheck.h"
#include "driver/zebsettings.h"
#include "requests/trequest.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"

namespace {

// Returned as a std::string so that EXPECT_EQ below compares the name's text.
std::string nameOf(const AgentFamily& family) { return family.name; }

TEST(AgentFamiliesTest, RequestLetterAndCallbackOriginatorChooseTheFamily) {
  // Only the upper-case letter 'K' picks Kesp2. Lower-case 'k', 'X', a blank and 'V' all land in
  // Varnu, the family that takes whatever no other family claims.
  const struct {
    char16_t letter;
    const char* family;
  } letters[] = {{u'K', "Kesp2"}, {u'V', "Varnu"}, {u'X', "Varnu"}, {u'k', "Varnu"}, {u' ', "Varnu"}};
  for (const auto& c : letters) EXPECT_EQ(nameOf(familyOfAgent(c.letter)), c.family) << char(c.letter);

  const struct {
    const char16_t* originator;
    const char* family;
  } originators[] = {{u"$kesp2$", "Kesp2"}, {u"$KESP2$", "Varnu"}, {u"VSRV01", "Varnu"}, {u"", "Varnu"}};
  // The originator is matched exactly, case included. "$KESP2$", a server name and the empty
  // string all fall to Varnu.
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
  // A set drops duplicates, so a size smaller than the key list means some key appears twice.
  std::set<std::string> keys(allSettingKeys().begin(), allSettingKeys().end());
  EXPECT_EQ(keys.size(), allSettingKeys().size()) << "a settings key is given twice";
  for (const AgentFamily* family : agentFamilies()) {
    EXPECT_TRUE(names.insert(family->name).second) << family->name;
    // A family has either both a letters list and an originator, or neither, the catch-all case.
    EXPECT_EQ(family->letters == nullptr, family->originator == nullptr) << family->name;
    if (family->letters == nullptr) {
      ++takesEveryOther;
    } else {
      // The letters list is zero-terminated. Inserting into one shared set fails the test if two
      // families claim the same letter.
      for (const char16_t* l = family->letters; *l != 0; ++l) {
        EXPECT_TRUE(letters.insert(*l).second) << family->name;
      }
    }
    // Credential tables end at an entry with a null option. Variables share one set with the
    // environment defaults, so a credential's variable cannot also be given a default.
    for (const FamilyCredential* c = family->credentials; c->option != nullptr; ++c) {
      EXPECT_TRUE(options.insert(c->option).second) << c->option;
      EXPECT_TRUE(variables.insert(c->variable).second) << c->variable;
    }
    for (const FamilyEnvironmentDefault* d = family->environmentDefaults; d->variable != nullptr; ++d) {
      EXPECT_TRUE(variables.insert(d->variable).second) << d->variable;
      // Each default must carry all four texts, since none may be null.
      for (const char* text : {d->value, d->added, d->found, d->missing}) EXPECT_NE(text, nullptr) << d->variable;
    }
    EXPECT_NE(family->topologyName, nullptr) << family->name;
  }
  EXPECT_EQ(takesEveryOther, 1);
}

TEST(AgentFamiliesTest, EveryFamilysSettingsAreKeysOfOptions) {
  for (const AgentFamily* family : agentFamilies()) {
    // Settings tables end at a null key. Each key must be one the options file knows and must have
    // an apply function.
    for (const FamilySetting* s = family->settings; s->key != nullptr; ++s) {
      EXPECT_TRUE(isSettingKey(s->key)) << s->key;
      EXPECT_NE(s->apply, nullptr) << s->key;
    }
  }
}

// Every family's command reads and writes as its word once the families'
// words are registered; no family takes a local command's word or code; a
// word two families share is one command to both (one code, name and flag).
TEST(AgentFamiliesTest, FamilyCommandWordsAreTheirOwnAndAgreeAcrossFamilies) {
  // Must run before the loop, because TRequest::commandCode and commandWord translate a family's
  // word only after registration.
  registerFamilyCommandWords();
  std::map<int, const FamilyCommand*> byCode;
  std::map<std::string, int> codeOfWord;
  for (const AgentFamily* family : agentFamilies()) {
    // Command tables end at code 0.
    for (const FamilyCommand* c = family->commands; c->code != 0; ++c) {
      const std::string what = std::string(family->name) + " " + (c->word ? c->word : "(null)");
      ASSERT_NE(c->word, nullptr) << family->name << " " << c->code;
      ASSERT_NE(c->name, nullptr) << what;
      EXPECT_NE(c->make, nullptr) << what;
      EXPECT_EQ(std::string(c->word).size(), 4u) << what << ": the command field has four characters";
      EXPECT_NE(std::string(c->name), "parsing") << what << ": a waiting file's name tells the two apart";
      EXPECT_FALSE(isLocalCommand(c->code)) << what << ": the local commands are every family's";
      EXPECT_FALSE(isLocalCommand(TRequest::commandCode(String(c->word)))) << what;
      EXPECT_EQ(TRequest::commandCode(String(c->word)), c->code) << what;
      EXPECT_EQ(TRequest::commandWord(c->code), String(c->word)) << what;
      EXPECT_TRUE(isCommandName(String(c->name))) << what;
      // The first family to give a word fixes its code. For example, if one family gives "ABCD"
      // code 5 and a later one gives it code 6, emplace keeps 5 and the check fails.
      auto [word, fresh] = codeOfWord.emplace(c->word, c->code);
      EXPECT_EQ(word->second, c->code) << what << ": another family gives the word another code";
      // When a code repeats, its word, name and asynchronous flag must match the first entry's.
      auto [known, first] = byCode.emplace(c->code, c);
      if (!first) {
        EXPECT_STREQ(known->second->word, c->word) << what;
        EXPECT_STREQ(known->second->name, c->name) << what;
        EXPECT_EQ(known->second->asynchronous, c->asynchronous) << what;
      }
      (void)fresh;  // the first family to give a word is its reference
    }
  }
}

// "zeb --check" searches the program that every family's program setting
// names, whichever families are registered.
TEST(AgentFamiliesTest, CheckSearchesEveryFamilysProgramSetting) {
  ScopedEnvironment environment;
  TempDir kov;
  // Each program-naming setting is pointed at a name that exists nowhere. The file goes to
  // bin/zeb.ini under the folder that KOVPATH names.
  std::string ini = "[Options]\r\n";
  std::vector<std::string> programKeys;
  for (const FamilySetting* s : familySettings()) {
    if (!s->namesProgram) continue;
    programKeys.push_back(s->key);
    ini += std::string(s->key) + "=no-such-tool-" + s->key + "\r\n";
  }
  kov.write(portable::join("bin", "zeb.ini"), ini);
  portable::setEnv("KOVPATH", kov.path().c_str());
  std::string report;
  // A return of 1 marks a failed check. The report must name every such key, not just the first.
  EXPECT_EQ(checkInstallation(&report), 1);
  for (const std::string& key : programKeys) {
    EXPECT_NE(report.find(": " + key + ": 'no-such-tool-" + key + "' names no executable program"),
              std::string::npos)
        << key << "\n"
        << report;
  }
}

TEST(AgentFamiliesTest, Kesp2TopologyIsNamedAfterTheServer) {
  // A Kesp2 topology name is "ksp2_" followed by the server name. Kesp2 builds it without asking
  // the agent, while Varnu asks.
  EXPECT_EQ(familyOfOriginator(String(u"$kesp2$")).topologyName(String(u"KSRV01")), String(u"ksp2_KSRV01"));
  EXPECT_FALSE(familyOfOriginator(String(u"$kesp2$")).topologyAsksAgent);
  EXPECT_TRUE(familyOfOriginator(String(u"VSRV01")).topologyAsksAgent);
}

}  // namespace
