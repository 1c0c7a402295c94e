/*
 * Splits a request file's name into four fields (base, server name, sequence number and phase) at
 * one separator character and joins them again. The separator is shared by every instance, so
 * setSeparator must be called before names are parsed or written.
 */
#include "driver/trequestfilename.h"

#include "rado/jinteger.h"
#include "rado/jstringtokenizer.h"

namespace {

// Shared by parse and getFileName of every object, so a change through setSeparator also changes
// how later names are read and written.
char16_t separatorChar = u'#';

}  // namespace

TRequestFileName::TRequestFileName(const String& text) : sequenceNumber_(0) { parse(text); }

TRequestFileName::~TRequestFileName() = default;

void TRequestFileName::setSeparator(char16_t separator) { separatorChar = separator; }

char16_t TRequestFileName::getSeparator() { return separatorChar; }

// Missing trailing fields get defaults: "abc#srv#12" gives base "abc", server "srv", sequence 12
// and phase "parsing", and an empty text gives server "none" and sequence 0.
void TRequestFileName::parse(const String& text) {
  String delimiters;
  delimiters.append(separatorChar);
  StringTokenizer fields(text, delimiters);
  base_ = fields.hasMoreTokens() ? fields.nextToken() : String();
  serverName_ = fields.hasMoreTokens() ? fields.nextToken() : String(u"none");
  sequenceNumber_ = fields.hasMoreTokens() ? Integer::parseInt(fields.nextToken(), 10) : 0;
  phase_ = fields.hasMoreTokens() ? fields.nextToken() : String(u"parsing");
}

// Writes all four fields every time, so the defaults that parse filled in appear in the rebuilt
// name.
String TRequestFileName::getFileName() const {
  String name = base_;
  name.append(separatorChar).append(serverName_).append(separatorChar);
  name.append(String::valueOf(sequenceNumber_)).append(separatorChar).append(phase_);
  return name;
}
