// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_TREQUESTFILENAME_H
#define REQUESTS_TREQUESTFILENAME_H

#include "rado/jstring.h"

// The name under which a request file lives on disk: four fields joined by
// the process-wide separator, base#serverName#sequenceNumber#phase, for
// example job1#none#0#parsing or job1#srv01#42#send.
class TRequestFileName {
 public:
  // The fields of the parsed text (see parse).
  explicit TRequestFileName(const String& text);
  virtual ~TRequestFileName();

  // The separator, "#" until the ZebSeparator setting replaces it at start-up.
  static void setSeparator(char16_t separator);
  static char16_t getSeparator();

  // Sets all four fields from a file name without directory. A run of
  // separators counts as one; missing fields take "none", 0 and "parsing";
  // fields after the fourth are ignored.
  void parse(const String& text);
  // The four fields joined by the separator.
  String getFileName() const;

  // Whether a server's name, as an agent gives it or calls back with it, may
  // become a field of a file name, part of a search mask and one word of a
  // tool's command line: not empty, not "." or "..", and free of the
  // separator, path and stream separators, wildcards, characters Windows
  // forbids in names, blanks and control characters; at most
  // maximumServerNameLength characters, and not starting with "-".
  static bool isServerName(const String& name);
  static const int maximumServerNameLength = 64;

  const String& getBase() const { return base_; }
  const String& getServerName() const { return serverName_; }
  int getSequenceNumber() const { return sequenceNumber_; }
  const String& getPhase() const { return phase_; }
  void setBase(const String& base) { base_ = base; }
  void setServerName(const String& serverName) { serverName_ = serverName; }
  void setSequenceNumber(int sequenceNumber) { sequenceNumber_ = sequenceNumber; }
  void setPhase(const String& phase) { phase_ = phase; }

 private:
  String base_;
  String serverName_;
  int sequenceNumber_;
  String phase_;
};

#endif
