// SPDX-License-Identifier: Apache-2.0
#include "driver/zebenvironment.h"

#include <vector>

#include "driver/agentfamilies.h"
#include "driver/zebrunstate.h"
#include "prep/tprofile.h"
#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/platform_env.h"
#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "rado/trace.h"
#include "requests/trequestfilename.h"

namespace {

int initialized = 0;

const char* const envSection = "env";

// The "env" line as it may be shown: the entry of a secret (WYVPASS) keeps
// its value to itself.
String shownEntry(const String& line) {
  int eq = line.indexOf(u'=', 0);
  if (eq <= 0) return line;
  const String name = line.substring(0, eq - 1);
  for (const FamilyCredential* c : familyCredentials()) {
    if (c->secret && name.equalsIgnoreCase(String(c->variable))) return line.substring(0, eq).append("********");
  }
  return line;
}

// Records a credential from the environment in the data file's "env"
// section unless the file already has it. Returns true when it was added.
bool recordCredential(TProfile& profile, const char* name) {
  const char* value = readVariable(name);
  if (value == nullptr || profile.hasKey(envSection, name)) return false;
  profile.setString(envSection, name, value);
  return true;
}

}  // namespace

const char* readVariable(const char* name) {
  const char* value = platform::getEnvironment(name);
  return value != nullptr && value[0] != 0 ? value : nullptr;
}

void resetEnvironmentInitialization() { initialized = 0; }

DataFileOutcome initializeEnvironment(const File& requestDirectory, const TRequestFileName& name) {
  Trace trace("::initializeEnvironment");
  File tempDirectory(requestDirectory, u"temp");
  File dataFile(tempDirectory, name.getBase());
  DataFileOutcome outcome;
  outcome.path = dataFile.getPath();
  if (initialized) {
    trace << "already initialized, skipping call...\n";
    return outcome;
  }
  initialized = 1;

  trace << "checking for request data file '" << dataFile.getPath() << "'\n";

  bool dataFileExisted = dataFile.exists();
  // A data file that cannot be read whole (saved as UTF-16, a line that
  // cannot be read as written) is taken for a missing one: half of its
  // entries would set half of the environment.
  TProfile existing(dataFile);
  if (dataFileExisted && !existing.readFailure().ok()) {
    // Found all the same: it is published, and removed with the request
    // file as any data file is.
    outcome.readFailure = existing.readFailure();
    trace.setLevel(Trace::levelFatal) << existing.whyUnread("request data file").c_str() << "\n";
  } else if (dataFileExisted && existing.wasRefused()) {
    trace.setLevel(Trace::levelError) << existing.whyUnread("request data file").c_str()
                                      << ": it is taken for a missing one\n";
    dataFileExisted = false;
  }
  if (dataFileExisted) {
    trace.setLevel(Trace::defaultLevel) << "request data file found\n";
    String assignment("RQDATAFILE=");
    assignment.append(dataFile.getPath());
    trace << "adding request data file name '" << assignment << "' to local environment\n";
    platform::putEnvironment(assignment.toMultiByte());

    StringArray lines = existing.getSectionLines(envSection);
    for (int i = 0; i < lines.length(); ++i) {
      trace << "adding request data file entry '" << shownEntry(lines[i]) << "' to local environment\n";
      platform::putEnvironment(lines[i].toMultiByte());
    }
  } else {
    trace.setLevel(Trace::defaultLevel) << "request file does not have an associated data file\n";
  }

  bool credentialsGiven = false;
  for (const FamilyCredential* c : familyCredentials())
    credentialsGiven |= platform::getEnvironment(c->variable) != nullptr;
  if (credentialsGiven && !tempDirectory.isDirectory()) {
    // Without the folder there is no data file to carry them.
    trace.setLevel(Trace::levelWarning) << "no folder '" << tempDirectory.getPath()
                                        << "': the agent user and password will not reach the termination runs\n";
  } else if (platform::isSymbolicLink(dataFile.getPath().toMultiByte())) {
    // Writing through it would put the password wherever the link points.
    trace.setLevel(Trace::levelError) << "request data file '" << dataFile.getPath()
                                      << "' is a symbolic link, the credentials are not stored\n";
    // Reading through it is harmless: it tells whether any were lost.
    const TProfile linked(dataFile);
    for (const FamilyCredential* c : familyCredentials()) {
      if (readVariable(c->variable) != nullptr && !linked.hasKey(envSection, c->variable))
        outcome.saveFailure = platform::Result::failure(0, "it is a symbolic link");
    }
  } else {
    // The data file carries the agent password: it is saved owner-only
    // (0600), made so before the password reaches it, and never through a
    // link that appeared meanwhile.
    TProfile profile(dataFile, TProfile::accessOwnerOnly);
    bool added = false;
    for (const FamilyCredential* c : familyCredentials()) added |= recordCredential(profile, c->variable);
    if (added && profile.save() < 0) {
      outcome.saveFailure = profile.saveFailure();
      const std::string& reason = outcome.saveFailure.text();
      trace.setLevel(Trace::levelError)
          << "cannot save request data file '" << dataFile.getPath() << "': " << reason.c_str() << "\n";
    } else if (added) {
      // A data file made here must be deleted with the request file too.
      if (!dataFileExisted && dataFile.exists()) {
        String assignment("RQDATAFILE=");
        assignment.append(dataFile.getPath());
        trace << "adding request data file name '" << assignment << "' to local environment\n";
        platform::putEnvironment(assignment.toMultiByte());
      }
    }
  }

  const std::vector<const FamilyEnvironmentDefault*> defaults = familyEnvironmentDefaults();
  for (const FamilyEnvironmentDefault* d : defaults) {
    if (readVariable(d->variable) != nullptr) continue;
    String assignment(d->variable);
    assignment.append(u'=').append(d->value);
    trace << d->added << ": '" << assignment << "'\n";
    platform::putEnvironment(assignment.toMultiByte());
  }
  if (readVariable("KOVTOOLS") == nullptr) {
    String assignment("KOVTOOLS=");
    assignment.append(RunState::kovDirectory).append("tools").append(File::separator).append("win");
    trace << "adding KOVTOOLS variable: '" << assignment << "'\n";
    platform::putEnvironment(assignment.toMultiByte());
  }
  for (const FamilyEnvironmentDefault* d : defaults) {
    const char* value = readVariable(d->variable);
    if (value != nullptr) {
      trace << d->found << " '" << value << "'\n";
    } else {
      trace.setLevel(Trace::levelError) << d->missing << "\n";
    }
  }
  return outcome;
}
