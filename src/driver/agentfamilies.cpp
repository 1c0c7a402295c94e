// SPDX-License-Identifier: Apache-2.0
#include "driver/agentfamilies.h"

#include "agents/kesp2/kesp2family.h"
#include "agents/varnu/varnufamily.h"
#include "rado/radoassert.h"
#include "requests/trequest.h"

namespace {

// One line a family. The family that takes every other letter and
// originator (letters and originator null) must be there exactly once.
std::vector<const AgentFamily*> registered = {
    &varnuFamily,
    &kesp2Family,
};

// Returns the first registered family whose letters are null. When there is none, the assertion
// failure is raised in place of a return.
const AgentFamily& otherwise() {
  for (const AgentFamily* family : registered) {
    if (family->letters == nullptr) return *family;
  }
  radoAssertFailed("a family takes every other letter", "agentfamilies", __LINE__);
}

// The code of a family's command word, 0 when no family has the word.
int familyWordCode(const String& word) {
  // Searches the families in registration order, and each command table up to its entry with code
  // 0, so a word that two families share gets the first family's code.
  for (const AgentFamily* family : registered) {
    for (const FamilyCommand* command = family->commands; command->code != 0; ++command) {
      if (word == String(command->word)) return command->code;
    }
  }
  return 0;
}

// The reverse of familyWordCode: the first registered family that has the code gives its word, and
// an empty String means no family has it.
String familyCodeWord(int code) {
  for (const AgentFamily* family : registered) {
    if (const FamilyCommand* command = familyCommand(*family, code)) return String(command->word);
  }
  return String();
}

}  // namespace

// The table ends at the entry whose code is 0, so code 0 itself always gives null.
const FamilyCommand* familyCommand(const AgentFamily& family, int code) {
  for (const FamilyCommand* command = family.commands; command->code != 0; ++command) {
    if (command->code == code) return command;
  }
  return nullptr;
}

// Both lookups read the list at each call, so families registered after this call also count.
void registerFamilyCommandWords() { TRequest::setCommandWordLookup({&familyWordCode, &familyCodeWord}); }

const std::vector<const AgentFamily*>& agentFamilies() { return registered; }

// The family is appended after the built-in ones, so every first-match search here reaches it
// last. Registering the same family twice gives two entries.
FamilyRegistration::FamilyRegistration(const AgentFamily& family) : family_(family) {
  registered.push_back(&family_);
}

// Removes only the first entry with this address, leaving any other registration of the same
// family in place.
FamilyRegistration::~FamilyRegistration() {
  for (auto it = registered.begin(); it != registered.end(); ++it) {
    if (*it == &family_) {
      registered.erase(it);
      break;
    }
  }
}

// Each family's table ends at its entry with a null option, just as settings end at a null key and
// environment defaults at a null variable.
std::vector<const FamilyCredential*> familyCredentials() {
  std::vector<const FamilyCredential*> all;
  for (const AgentFamily* family : registered) {
    for (const FamilyCredential* c = family->credentials; c->option != nullptr; ++c) all.push_back(c);
  }
  return all;
}

std::vector<const FamilySetting*> familySettings() {
  std::vector<const FamilySetting*> all;
  for (const AgentFamily* family : registered) {
    for (const FamilySetting* s = family->settings; s->key != nullptr; ++s) all.push_back(s);
  }
  return all;
}

std::vector<const FamilyEnvironmentDefault*> familyEnvironmentDefaults() {
  std::vector<const FamilyEnvironmentDefault*> all;
  for (const AgentFamily* family : registered) {
    for (const FamilyEnvironmentDefault* d = family->environmentDefaults; d->variable != nullptr; ++d)
      all.push_back(d);
  }
  return all;
}

// Letters are zero-terminated lists. The family with null letters is skipped here, so a letter
// that no list holds falls through to otherwise().
const AgentFamily& familyOfAgent(char16_t letter) {
  for (const AgentFamily* family : registered) {
    if (family->letters == nullptr) continue;
    for (const char16_t* l = family->letters; *l != 0; ++l) {
      if (*l == letter) return *family;
    }
  }
  return otherwise();
}

// Families without an originator are skipped, so only an exact match chooses a family, and any
// other originator gets the family that takes every other one.
const AgentFamily& familyOfOriginator(const String& originator) {
  for (const AgentFamily* family : registered) {
    if (family->originator != nullptr && originator == String(family->originator)) return *family;
  }
  return otherwise();
}
