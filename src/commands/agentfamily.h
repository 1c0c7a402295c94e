// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_AGENTFAMILY_H
#define COMMANDS_AGENTFAMILY_H

#include <new>

#include "rado/jstring.h"

class TCommand;

// Makes a command of a request from its parameter text; every command class
// takes (parameters, name, asynchronous). Null when it cannot be allocated.
typedef TCommand* (*CommandMaker)(const String& parameters, const char* name, int asynchronous);

template <class Command>
TCommand* makeCommand(const String& parameters, const char* name, int asynchronous) {
  return new (std::nothrow) Command(parameters, name, asynchronous);
}

// One command of the family's requests. A word that the request language
// already has (requests/trequest.h) keeps its code there; a word the family
// brings of its own takes a code from commandFamilyOwn up that no other family
// takes, and the request layer learns it from the registered families
// (driver/agentfamilies.cpp). Families that share a word give it the same
// code, name and flag.
struct FamilyCommand {
  int code;
  const char* word;   // the four letters of the command field: "send", "ls.."
  const char* name;   // the command's name, the last field of a waiting file's name: "send", "ls"
  bool asynchronous;  // the agent calls back when it has run the request
  CommandMaker make;
};

// A key of section "Options" of zeb.ini that the family reads. apply is
// given only a non-empty value, so that a missing or empty key keeps the
// family's built-in value.
struct FamilySetting {
  const char* key;
  void (*apply)(const String& value);
  // The value names a program that a run starts on this machine: "zeb
  // --check" searches it the way the run does.
  bool namesProgram;
  // For a program: the family's value in force, its built-in one until a
  // run's settings change it; "zeb --check" searches it when the key is
  // missing.
  String (*builtIn)() = nullptr;
  // A key whose value is kept but changes nothing a run does: what "zeb
  // --check" says of it wherever it is set (null for every key that acts).
  const char* withoutEffect = nullptr;
};

// A credential that the GUI gives on zeb's command line ("/U user"). The run
// puts it into the environment under its variable, and the request data file
// keeps it from there for the termination runs, which get no options.
struct FamilyCredential {
  const char* option;       // "/U"
  const char* placeholder;  // "user", as the usage text shows it
  const char* variable;     // "WYVUSER"
  const char* what;         // "user name", as the trace names it
  bool secret;              // never shown: asterisks in the trace
  void (*apply)(const String& value);
};

// A variable of the environment that the family's tools read, given its
// default when the run's environment lacks it or has it empty. The run
// traces "<added>: '<variable>=<value>'" when it sets the default, and then,
// for every default, "<found> '<value in force>'", or "<missing>" at error
// level when the variable could not be set.
struct FamilyEnvironmentDefault {
  const char* variable;  // "KESPBASE"
  const char* value;     // "/usr/lpp/kespagent"
  const char* added;     // "adding KESPBASE variable for Unix"
  const char* found;     // "get KESPBASE yields"
  const char* missing;   // "cannot retrieve KESPBASE"
};

// Everything the program knows of one software-distribution agent family.
// The driver holds the list of families (driver/agentfamilies.cpp) and asks
// it; nothing outside a family's folder names the family.
struct AgentFamily {
  const char* name;  // "Kesp2"
  // The agent letters (column 0 of a request line) of the family's
  // requests; null for the family that takes every letter no other takes.
  const char16_t* letters;
  // The originator argument of the family's termination-procedure calls;
  // null for the family that takes every originator no other takes.
  const char16_t* originator;
  // The topology folder name of a callback's server: the request files
  // wait in KOVPATH\topology\<name, in lower case>\requests.
  String (*topologyName)(const String& server);
  // Whether topologyName asks the agent: it is then asked only for a
  // server name that can be one field of a request file's name.
  bool topologyAsksAgent;

  // Terminated by a row with code 0: the command codes the family runs
  // beside the local commands that every family has.
  const FamilyCommand* commands;
  // Terminated by a row with a null key.
  const FamilySetting* settings;
  // Terminated by a row with a null option.
  const FamilyCredential* credentials;
  // Terminated by a row with a null variable.
  const FamilyEnvironmentDefault* environmentDefaults;
  // Lines of the usage text's "Options:" and "Environment:" sections,
  // each list terminated by null.
  const char* const* optionUsage;
  const char* const* environmentUsage;
};

#endif
