// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_AGENTFAMILIES_H
#define DRIVER_AGENTFAMILIES_H

#include <vector>

#include "commands/agentfamily.h"

// The agent families this program drives, in the order of their
// registration: the factory, the termination search, the options, the
// settings and the usage text go through this list and name no family.
const std::vector<const AgentFamily*>& agentFamilies();

// Adds a family after the program's own for as long as it lives: the tests'
// fixture family (tests/driver/fixturefamily.h) goes through the same code
// as a family of the list. The settings keys of allSettingKeys() are taken
// once, at their first use, so "zeb --check" and the unknown-key trace know
// only the families registered by then.
class FamilyRegistration {
 public:
  explicit FamilyRegistration(const AgentFamily& family);
  FamilyRegistration(const FamilyRegistration&) = delete;
  FamilyRegistration& operator=(const FamilyRegistration&) = delete;
  ~FamilyRegistration();

 private:
  const AgentFamily& family_;
};

// Every registered family's credential options, settings keys and
// environment defaults, in the
// order of the families' registration and then of their own lists.
std::vector<const FamilyCredential*> familyCredentials();
std::vector<const FamilySetting*> familySettings();
std::vector<const FamilyEnvironmentDefault*> familyEnvironmentDefaults();

// The family of a request with the agent letter: the one whose letters hold
// it, else the one that takes every other letter.
const AgentFamily& familyOfAgent(char16_t letter);

// The family's command for the code, or null when it has none.
const FamilyCommand* familyCommand(const AgentFamily& family, int code);

// Makes the request layer read and write the command words the registered
// families bring of their own (TRequest::setCommandWordLookup). The program
// calls it at its start, before it reads any request line.
void registerFamilyCommandWords();

// The family of a termination-procedure call with the originator argument,
// chosen the same way.
const AgentFamily& familyOfOriginator(const String& originator);

#endif
