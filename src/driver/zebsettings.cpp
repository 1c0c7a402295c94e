#include "driver/zebsettings.h"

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

void readSettings() {
  Trace trace("::readSettings");

  const char* kovPath = readVariable("KOVPATH");
  if (kovPath == nullptr) {
    logMessage("ZEB0017 [F] Cannot read the KOVPATH environment variable");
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
    logMessage("ZEB0016 [F] The initialization file '%s' was not found", settingsFile.getName().toMultiByte());
    standardOutput->println(&settingsFile);
    standardOutput->println("Initialization file not found", -1);
    std::exit(4);
  }

  TProfile profile(settingsFile);
  // These four take the key's value whenever the key exists, even empty.
  RunState::tracePath = profile.getString(kOptions, "TracePath", binDirectory.toMultiByte());
  RunState::ruleFile = profile.getString(kOptions, "RuleFile", defaultRuleFile.getPath().toMultiByte());
  RunState::guiInetName = profile.getString(kOptions, "GuiInetName", "");
  RunState::guiInetPort = profile.getInt(kOptions, "GuiInetPort", 0);

  applyIfSet(profile, "VarnuName", [](const String& v) { TAgentVarnu::setToolName(v); });
  applyIfSet(profile, "Kesp2Name", [](const String& v) { TAgentKesp2::setToolName(v); });
  applyIfSet(profile, "ZebSeparator", [](const String& v) { TRequestFileName::setSeparator(v.charAt(0)); });
  applyIfSet(profile, "ZebTermProc", [](const String& v) { TAgentVarnu::setTermProc(v); });
  applyIfSet(profile, "Kesp2Rexec", [](const String& v) { TAgentKesp2::setRexecProgram(v); });
  applyIfSet(profile, "Kesp2RexecParm", [](const String& v) { TAgentKesp2::setRexecParameters(v); });
  applyIfSet(profile, "Kesp2Proxy", [](const String& v) { TAgentKesp2::setProxyProgram(v); });
}
