// SPDX-License-Identifier: Apache-2.0
#include "driver/zebsettings.h"

#include <algorithm>
#include <cstdlib>

#include "agents/kesp2/tagentkesp2.h"
#include "agents/varnu/tagentvarnu.h"
#include "driver/trequestfilename.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/jprintwriter.h"
#include "rado/trace.h"
#include "rado/zebmessages.h"

namespace {

const char* const kOptions = "Options";

// Hands an agent or naming setting on only when its value is not empty, so
// that a missing or empty key keeps the receiver's built-in value.
template <typename Setter>
void applyIfSet(TProfile& profile, const char* key, Setter setter) {
  String value = profile.getString(kOptions, key, "");
  if (value.length() > 0) setter(value);
}

}  // namespace

const char* separatorProblem(char16_t c) {
  if (c == u'*' || c == u'?') return "a wildcard cannot separate the fields of a request file's name";
  if (c == u'/' || c == u'\\' || c == u':')
    return "a path separator cannot separate the fields of a request file's name";
  if (c <= u' ' || (c >= 0x7f && c <= 0x9f))
    return "a blank or control character cannot separate the fields of a request file's name";
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
    return "a letter or digit cannot separate the fields of a request file's name";
  return nullptr;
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
    logMessage(msg::ZEB0016, settingsFile.getName().toMultiByte());
    standardOutput->println(&settingsFile);
    standardOutput->println("Initialization file not found", -1);
    std::exit(4);
  }

  TProfile profile(settingsFile);
  // These four take the key's value whenever the key exists, even empty.
  RunState::tracePath = profile.getString(kOptions, settingkey::TracePath, binDirectory.toMultiByte());
  RunState::ruleFile = profile.getString(kOptions, settingkey::RuleFile, defaultRuleFile.getPath().toMultiByte());
  RunState::guiInetName = profile.getString(kOptions, settingkey::GuiInetName, "");
  RunState::guiInetPort = profile.getInt(kOptions, settingkey::GuiInetPort, 0);

  applyIfSet(profile, settingkey::VarnuName, [](const String& v) { TAgentVarnu::setToolName(v); });
  applyIfSet(profile, settingkey::Kesp2Name, [](const String& v) { TAgentKesp2::setToolName(v); });
  applyIfSet(profile, settingkey::ZebSeparator,
             [](const String& v) { TRequestFileName::setSeparator(v.charAt(0)); });
  applyIfSet(profile, settingkey::ZebTermProc, [](const String& v) { TAgentVarnu::setTermProc(v); });
  applyIfSet(profile, settingkey::Kesp2Rexec, [](const String& v) { TAgentKesp2::setRexecProgram(v); });
  applyIfSet(profile, settingkey::Kesp2RexecParm, [](const String& v) { TAgentKesp2::setRexecParameters(v); });
  applyIfSet(profile, settingkey::Kesp2Proxy, [](const String& v) { TAgentKesp2::setProxyProgram(v); });

  // A negative wait means none.
  RunState::lockWaitSeconds =
      std::max(0, profile.getInt(kOptions, settingkey::LockWaitSeconds, defaultLockWaitSeconds));
  RunState::callbackWaitSeconds =
      std::max(0, profile.getInt(kOptions, settingkey::CallbackWaitSeconds, defaultCallbackWaitSeconds));
}
