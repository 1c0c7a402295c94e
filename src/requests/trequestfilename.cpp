// SPDX-License-Identifier: Apache-2.0
#include "requests/trequestfilename.h"

#include "rado/jinteger.h"
#include "rado/jstringtokenizer.h"

namespace {

// Shared by every TRequestFileName: after setSeparator, getFileName joins with the new character
// even fields that were split under the old one.
char16_t separatorChar = u'#';

}  // namespace

TRequestFileName::TRequestFileName(const String& text) : sequenceNumber_(0) { parse(text); }

TRequestFileName::~TRequestFileName() = default;

void TRequestFileName::setSeparator(char16_t separator) { separatorChar = separator; }

char16_t TRequestFileName::getSeparator() { return separatorChar; }

void TRequestFileName::parse(const String& text) {
  String delimiters;
  delimiters.append(separatorChar);
  StringTokenizer fields(text, delimiters);
  // Example: "job1#srv01" gives base job1, server srv01, sequence 0 and phase parsing; an empty
  // text gives an empty base and server none.
  base_ = fields.hasMoreTokens() ? fields.nextToken() : String();
  serverName_ = fields.hasMoreTokens() ? fields.nextToken() : String(u"none");
  sequenceNumber_ = fields.hasMoreTokens() ? Integer::parseInt(fields.nextToken(), 10) : 0;
  phase_ = fields.hasMoreTokens() ? fields.nextToken() : String(u"parsing");
}

String TRequestFileName::getFileName() const {
  String name = base_;
  name.append(separatorChar).append(serverName_).append(separatorChar);
  name.append(String::valueOf(sequenceNumber_)).append(separatorChar).append(phase_);
  return name;
}

bool TRequestFileName::isServerName(const String& name) {
  if (name.length() == 0 || name == String(u".") || name == String(u"..")) return false;
  // A leading "-" would reach the agent's tool as an option; a longer name
  // makes request file names that some file systems refuse.
  if (name.length() > maximumServerNameLength || name.charAt(0) == u'-') return false;
  for (int i = 0; i < name.length(); ++i) {
    const char16_t c = name.charAt(i);
    // Below 33 rules out the blank and the C0 controls, 127 to 159 rules out DEL and the C1 range,
    // so "srv 01" fails at its blank.
    if (c == separatorChar || c < 33 || (c >= 127 && c <= 159)) return false;
    // The range-for also visits the literal's terminating zero, which the != 0 test skips; a zero
    // character was already refused by the test above.
    for (char16_t forbidden : u"/\\:*?\"<>|") {
      if (forbidden != 0 && c == forbidden) return false;
    }
  }
  return true;
}
