#include "driver/zebrunstate.h"

String RunState::kovDirectory;
String RunState::tracePath;
String RunState::ruleFile;
String RunState::guiInetName;
int RunState::guiInetPort = 0;
String RunState::submittedRequestFile;
int RunState::guiSubmission = 0;
String RunState::requestDirectory;
