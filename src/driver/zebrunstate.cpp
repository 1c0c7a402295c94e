// SPDX-License-Identifier: Apache-2.0
#include "driver/zebrunstate.h"

#include "driver/zebsettings.h"

String RunState::kovDirectory;
String RunState::tracePath;
String RunState::ruleFile;
String RunState::guiInetName;
// Stays 0 until readSettings reads GuiInetPort, so a notifyGui call made before that logs ZEB0003
// and sends nothing.
int RunState::guiInetPort = 0;
// These two waits keep the built-in defaults until readSettings sets them from zeb.ini, raising a
// negative value to 0.
int RunState::lockWaitSeconds = defaultLockWaitSeconds;
int RunState::callbackWaitSeconds = defaultCallbackWaitSeconds;
String RunState::submittedRequestFile;
int RunState::guiSubmission = 0;
String RunState::requestDirectory;
