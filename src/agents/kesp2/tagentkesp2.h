#ifndef AGENTS_KESP2_TAGENTKESP2_H
#define AGENTS_KESP2_TAGENTKESP2_H

#include "rado/jstring.h"

// Class-wide settings and tool calls of the Kesp2 agent. No instance is made.
class TAgentKesp2 {
 public:
  TAgentKesp2() = delete;

  static void setToolName(const String& name);
  static void setRexecProgram(const String& program);
  // Stored trimmed and followed by one blank.
  static void setRexecParameters(const String& parameters);
  static void setProxyProgram(const String& program);

  static String getToolName();
  static String getRexecProgram();
  static String getRexecParameters();
  static String getProxyProgram();
};

#endif
