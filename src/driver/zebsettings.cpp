// SPDX-License-Identifier: Apache-2.0
#include "driver/zebsettings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/csynchprocess.h"
#include "driver/agentfamilies.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/jprintwriter.h"
#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/trace.h"
#include "requests/trequestfilename.h"
#include "requests/zebmessages.h"

namespace {

const char* const optionsSection = "Options";

// Hands an agent family's or the naming setting on only when its value is not empty, so
// that a missing or empty key keeps the receiver's built-in value.
template <typename Setter>
void applyIfSet(TProfile& profile, const char* key, Setter setter) {
  String value = profile.getString(optionsSection, key, "");
  if (value.length() > 0) setter(value);
}

// The trace lines readSettings could not write yet: level and text.
std::vector<std::pair<int, std::string>>& pendingTrace() {
  static std::vector<std::pair<int, std::string>> lines;
  return lines;
}

void writeStandardError(const std::string& text) {
  // Standard error is the last resort: there is nowhere to report its loss.
  (void)platform::writeFd(2, text.data(), static_cast<int>(text.size()));
}

bool sameKey(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct NumberRange {
  const char* key;
  long long lowest;  // a wait below 0 means none and is no error
  long long highest;
  int fallback;
};

const NumberRange numberRanges[] = {
    {settingkey::GuiInetPort, 0, 65535, 0},
    {settingkey::LockWaitSeconds, LLONG_MIN, maximumWaitSeconds, defaultLockWaitSeconds},
    {settingkey::CallbackWaitSeconds, LLONG_MIN, maximumWaitSeconds, defaultCallbackWaitSeconds},
    {settingkey::ToolTimeoutSeconds, 0, maximumTimeLimitSeconds, 0},
    {settingkey::CommandTimeoutSeconds, 0, maximumTimeLimitSeconds, 0},
    {settingkey::MessageLogMaxBytes, 0, INT_MAX, defaultMessageLogMaxBytes},
    {settingkey::MessageLogKeep, 0, maximumMessageLogKeep, defaultMessageLogKeep},
};

const NumberRange* rangeOf(const std::string& key) {
  for (const NumberRange& r : numberRanges) {
    if (sameKey(key, r.key)) return &r;
  }
  return nullptr;
}

// A number key's value: its default when missing or empty, and (with a
// level-3 trace line naming the key) when it is no number or out of range.
int readNumber(TProfile& profile, const char* key) {
  const NumberRange* range = rangeOf(key);
  const std::string value = profile.getString(optionsSection, key, "").toMultiByte();
  if (value.empty()) return range->fallback;
  std::string why;
  if (judgeSetting(key, value, &why) != SettingVerdict::fine) {
    pendingTrace().emplace_back(Trace::levelError, std::string("setting ") + key + "=" + value + ": " + why);
    return range->fallback;
  }
  return profile.getInt(optionsSection, key, range->fallback);
}

// A text key's value, or its default when the key is missing or empty.
String readText(TProfile& profile, const char* key, const String& fallback) {
  const String value = profile.getString(optionsSection, key, "");
  return value.length() > 0 ? value : fallback;
}

}  // namespace

const std::vector<const char*>& allSettingKeys() {
  static const std::vector<const char*> keys = [] {
    std::vector<const char*> all = {
        settingkey::TracePath,           settingkey::RuleFile,           settingkey::GuiInetName,
        settingkey::GuiInetPort,         settingkey::ZebSeparator,       settingkey::LockWaitSeconds,
        settingkey::CallbackWaitSeconds, settingkey::ToolTimeoutSeconds, settingkey::CommandTimeoutSeconds,
        settingkey::MessageLogMaxBytes,  settingkey::MessageLogKeep,
    };
    for (const FamilySetting* setting : familySettings()) all.push_back(setting->key);
    return all;
  }();
  return keys;
}

std::vector<const char*> programSettingKeys() {
  std::vector<const char*> keys;
  for (const FamilySetting* setting : familySettings()) {
    if (setting->namesProgram) keys.push_back(setting->key);
  }
  return keys;
}

const char* separatorProblem(char16_t c) {
  // Windows takes "<", ">" and a double quote for wildcards too, and "|"
  // for no file name's character.
  if (c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'"' || c == u'|')
    return "a wildcard cannot separate the fields of a request file's name";
  if (c == u'/' || c == u'\\' || c == u':')
    return "a path separator cannot separate the fields of a request file's name";
  if (c <= u' ' || (c >= 0x7f && c <= 0x9f))
    return "a blank or control character cannot separate the fields of a request file's name";
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
    return "a letter or digit cannot separate the fields of a request file's name";
  return nullptr;
}

bool isSettingKey(const std::string& key) {
  for (const char* k : allSettingKeys()) {
    if (sameKey(key, k)) return true;
  }
  return false;
}

SettingVerdict judgeSetting(const std::string& key, const std::string& value, std::string* why) {
  why->clear();
  if (const NumberRange* range = rangeOf(key)) {
    size_t digits = value[0] == '-' ? 1 : 0;
    const bool number =
        value.size() > digits && value.find_first_not_of("0123456789", digits) == std::string::npos;
    if (!number) {
      *why = "not a number: the default " + std::to_string(range->fallback) + " is used";
      return SettingVerdict::notANumber;
    }
    // Compared as text beyond 18 digits, so that no number wraps.
    const bool huge = value.size() - digits > 18;
    const long long n = huge ? 0 : std::stoll(value);
    if (huge || n < range->lowest || n > range->highest) {
      *why = "out of range " +
             (range->lowest == LLONG_MIN ? std::string("up to ") : std::to_string(range->lowest) + " to ") +
             std::to_string(range->highest) + ": the default " + std::to_string(range->fallback) + " is used";
      return SettingVerdict::outOfRange;
    }
    return SettingVerdict::fine;
  }
  if (sameKey(key, settingkey::ZebSeparator)) {
    const char* problem = separatorProblem(static_cast<unsigned char>(value[0]));
    if (problem != nullptr) {
      *why = std::string(problem) + ": \"#\" is used";
      return SettingVerdict::unusable;
    }
    if (value.size() > 1) {
      *why = "only its first character, \"" + value.substr(0, 1) + "\", is used";
      return SettingVerdict::firstCharacterOnly;
    }
  }
  return SettingVerdict::fine;
}

const char* emptySettingMeaning(const std::string& key) {
  if (sameKey(key, settingkey::TracePath)) return "the trace and message log go to the folder each run starts in";
  // An empty tool says that this site has no agent of the family.
  for (const FamilySetting* setting : familySettings()) {
    if (setting->namesProgram && sameKey(key, setting->key)) return nullptr;
  }
  return "empty value: the default is used";
}

void traceSettingProblems() {
  // Nothing to say, no scope lines: a run with good settings traces as before.
  if (pendingTrace().empty()) return;
  Trace trace("::readSettings");
  for (const auto& [level, text] : pendingTrace()) trace.setLevel(level) << text.c_str() << "\n";
  pendingTrace().clear();
}

void readSettings() {
  Trace trace("::readSettings");

  const char* kovPath = readVariable("KOVPATH");
  if (kovPath == nullptr) {
    logMessage(msg::ZEB0017);
    standardOutput->println("KOVPATH environment variable not found", -1);
    std::exit(3);
  }

  String kovDirectory(kovPath);
  if (!kovDirectory.endsWith(File::separator)) kovDirectory.append(File::separator);
  String binDirectory(kovDirectory);
  binDirectory.append("bin").append(File::separator);
  File settingsFile(binDirectory, u"zeb.ini");
  File defaultRuleFile(binDirectory, u"request.rul");
  RunState::kovDirectory = kovDirectory;

  if (!settingsFile.exists()) {
    // Why, on standard error, where an operator reads it: no trace folder
    // is known yet.
    platform::FileStatus status;
    const std::string settingsPath = settingsFile.getPath().toMultiByte();
    std::string why =
        platform::statPath(settingsPath.c_str(), &status) ? "it is no regular file" : platform::lastErrorText();
    if (!platform::statPath(kovPath, &status) || !status.isDirectory)
      why = std::string("KOVPATH '") + kovPath + "' names no folder";
    logMessage(msg::ZEB0016, settingsFile.getName().toMultiByte());
    standardOutput->println(&settingsFile);
    standardOutput->println("Initialization file not found", -1);
    writeStandardError("zeb: the initialization file '" + settingsPath + "' was not found: " + why + "\n");
    std::exit(4);
  }

  TProfile profile(settingsFile);
  // A settings file that cannot be opened (no rights, a folder in its
  // place), saved in another encoding, or with a line that cannot be read
  // as written, would give every built-in default without a word.
  if (!profile.wasRead()) {
    const std::string why = profile.whyUnread("initialization file");
    trace.setLevel(Trace::levelFatal) << why.c_str() << "\n";
    logMessage(msg::ZEB0016, settingsFile.getName().toMultiByte());
    standardOutput->println(&settingsFile);
    standardOutput->println(("Initialization file cannot be read: " + why).c_str(), -1);
    writeStandardError("zeb: " + why + "\n");
    std::exit(4);
  }
  // An empty TracePath is the folder each run starts in; an empty value of
  // every other key means its default.
  RunState::tracePath = profile.hasKey(optionsSection, settingkey::TracePath) != 0
                            ? profile.getString(optionsSection, settingkey::TracePath, "")
                            : binDirectory;
  RunState::ruleFile = readText(profile, settingkey::RuleFile, defaultRuleFile.getPath());
  RunState::guiInetName = readText(profile, settingkey::GuiInetName, String());
  RunState::guiInetPort = readNumber(profile, settingkey::GuiInetPort);

  applyIfSet(profile, settingkey::ZebSeparator, [](const String& v) {
    std::string why;
    if (judgeSetting(settingkey::ZebSeparator, v.toMultiByte(), &why) == SettingVerdict::unusable) {
      pendingTrace().emplace_back(Trace::levelFatal, std::string("setting ") + settingkey::ZebSeparator + "=" +
                                                         v.toMultiByte() + ": " + why);
      return;
    }
    TRequestFileName::setSeparator(v.charAt(0));
  });
  for (const FamilySetting* setting : familySettings()) applyIfSet(profile, setting->key, setting->apply);

  // A negative wait means none.
  RunState::lockWaitSeconds = std::max(0, readNumber(profile, settingkey::LockWaitSeconds));
  RunState::callbackWaitSeconds = std::max(0, readNumber(profile, settingkey::CallbackWaitSeconds));
  CSynchProcess::setTimeLimits(readNumber(profile, settingkey::ToolTimeoutSeconds),
                               readNumber(profile, settingkey::CommandTimeoutSeconds));
  Trace::setLogRotation(readNumber(profile, settingkey::MessageLogMaxBytes),
                        readNumber(profile, settingkey::MessageLogKeep));
}
