// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBSETTINGS_H
#define DRIVER_ZEBSETTINGS_H

#include <string>
#include <vector>

class String;

// Finds the installation through KOVPATH, reads section "Options" of
// bin/zeb.ini into RunState and the agents' settings. Ends the process with
// status 3 when KOVPATH is not set and 4 when zeb.ini is missing. A number
// out of its range gives the key's default, a separator that cannot be used
// leaves "#": the trace says so once it is placed (traceSettingProblems).
void readSettings();

// Writes the trace lines about the settings that readSettings refused: it
// runs before the trace has its place. Level 3 for a number out of range,
// level 4 for a separator that cannot be used.
void traceSettingProblems();

// The keys of section "Options" that the program itself reads; the agent
// families add their own (AgentFamily::settings).
namespace settingkey {
inline constexpr char TracePath[] = "TracePath";
inline constexpr char RuleFile[] = "RuleFile";
inline constexpr char GuiInetName[] = "GuiInetName";
inline constexpr char GuiInetPort[] = "GuiInetPort";
inline constexpr char ZebSeparator[] = "ZebSeparator";
inline constexpr char LockWaitSeconds[] = "LockWaitSeconds";
inline constexpr char CallbackWaitSeconds[] = "CallbackWaitSeconds";
inline constexpr char ToolTimeoutSeconds[] = "ToolTimeoutSeconds";
inline constexpr char CommandTimeoutSeconds[] = "CommandTimeoutSeconds";
inline constexpr char MessageLogMaxBytes[] = "MessageLogMaxBytes";
inline constexpr char MessageLogKeep[] = "MessageLogKeep";
}  // namespace settingkey

// Every key of section "Options": the program's own in the order above, then
// each registered family's. The manual page and the sample zeb.ini list
// them in this order; a test holds them together.
const std::vector<const char*>& allSettingKeys();

// Those of the keys whose value names a program that a run starts on this
// machine.
std::vector<const char*> programSettingKeys();

// Why the character cannot separate the four fields of a request file's
// name, or nullptr when it can. A wildcard would widen the termination
// search's mask to other files, a path separator or ':' would make the name
// a path, and a blank, a control character, a letter or a digit would split
// server names and numbers apart.
const char* separatorProblem(char16_t separator);

// True when the key (any letter case) is one of section "Options".
bool isSettingKey(const std::string& key);

// How a run takes a value of a key.
enum class SettingVerdict {
  fine,
  notANumber,          // refused: the key's default is used
  outOfRange,          // refused: the key's default is used
  unusable,            // refused: the built-in value is used
  firstCharacterOnly,  // the rest is ignored
};

// What a run makes of a non-empty value of the key, and why in words (empty
// when fine). The run and "zeb --check" both judge by it.
SettingVerdict judgeSetting(const std::string& key, const std::string& value, std::string* why);

// What an empty value of the key gives a run, for "zeb --check" to note;
// null for an agent's tool, where empty says that this site has no agent of
// that family and there is nothing to note.
const char* emptySettingMeaning(const std::string& key);

// Defaults of the keys "LockWaitSeconds" and "CallbackWaitSeconds".
const int defaultLockWaitSeconds = 60;
const int defaultCallbackWaitSeconds = 30;
// The longest wait either key may ask for: a day.
const int maximumWaitSeconds = 86400;
// The longest time limit of "ToolTimeoutSeconds" and "CommandTimeoutSeconds"
// (default 0: none): a week, for a remote installation that rightly takes
// hours.
const int maximumTimeLimitSeconds = 604800;
// Defaults of the keys "MessageLogMaxBytes" (0: the log is not rotated) and
// "MessageLogKeep", and the most old logs the latter may keep.
const int defaultMessageLogMaxBytes = 0;
const int defaultMessageLogKeep = 5;
const int maximumMessageLogKeep = 999;

#endif
