// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBSETTINGS_H
#define DRIVER_ZEBSETTINGS_H

// Finds the installation through KOVPATH, reads section "Options" of
// bin/zeb.ini into RunState and the agents' settings. Ends the process with
// status 3 when KOVPATH is not set and 4 when zeb.ini is missing.
void readSettings();

// The keys of section "Options", in the order readSettings reads them. The
// manual page and the sample zeb.ini list them; a test holds them together.
namespace settingkey {
inline constexpr char TracePath[] = "TracePath";
inline constexpr char RuleFile[] = "RuleFile";
inline constexpr char GuiInetName[] = "GuiInetName";
inline constexpr char GuiInetPort[] = "GuiInetPort";
inline constexpr char VarnuName[] = "VarnuName";
inline constexpr char Kesp2Name[] = "Kesp2Name";
inline constexpr char ZebSeparator[] = "ZebSeparator";
inline constexpr char ZebTermProc[] = "ZebTermProc";
inline constexpr char Kesp2Rexec[] = "Kesp2Rexec";
inline constexpr char Kesp2RexecParm[] = "Kesp2RexecParm";
inline constexpr char Kesp2Proxy[] = "Kesp2Proxy";
inline constexpr char LockWaitSeconds[] = "LockWaitSeconds";
inline constexpr char CallbackWaitSeconds[] = "CallbackWaitSeconds";
}  // namespace settingkey

inline constexpr const char* const allSettingKeys[] = {
    settingkey::TracePath,           settingkey::RuleFile,    settingkey::GuiInetName,
    settingkey::GuiInetPort,         settingkey::VarnuName,   settingkey::Kesp2Name,
    settingkey::ZebSeparator,        settingkey::ZebTermProc, settingkey::Kesp2Rexec,
    settingkey::Kesp2RexecParm,      settingkey::Kesp2Proxy,  settingkey::LockWaitSeconds,
    settingkey::CallbackWaitSeconds,
};

// Why the character cannot separate the four fields of a request file's
// name, or nullptr when it can. A wildcard would widen the termination
// search's mask to other files, a path separator or ':' would make the name
// a path, and a blank, a control character, a letter or a digit would split
// server names and numbers apart.
const char* separatorProblem(char16_t separator);

// Defaults of the keys "LockWaitSeconds" and "CallbackWaitSeconds".
const int defaultLockWaitSeconds = 60;
const int defaultCallbackWaitSeconds = 30;

#endif
