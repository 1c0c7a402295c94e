#ifndef AGENTS_VARNU_TAGENTVARNU_H
#define AGENTS_VARNU_TAGENTVARNU_H

#include "rado/jstring.h"

// Class-wide state and tool calls of the Varnu agent. No instance is made.
class TAgentVarnu {
 public:
  TAgentVarnu() = delete;

  static void setUser(const String& user);
  static void setPassword(const String& password);
  static void setToolName(const String& name);
  static void setTermProc(const String& name);

  static String getToolName();
  static String getUser();
  static String getPassword();
  static String getTermProcName();

  // The name of the folder below "topology" that holds the target's waiting
  // request files: its domain address, "_", its target address. Not asked
  // of the tool yet: empty for now, so no waiting file is found.
  static String getTopologyName(const char16_t* target);
};

#endif
