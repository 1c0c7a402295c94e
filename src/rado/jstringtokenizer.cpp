// SPDX-License-Identifier: Apache-2.0
#include "rado/jstringtokenizer.h"

StringTokenizer::StringTokenizer(const String& str, const String& delimiters)
    : str_(str),
      delimiters_(delimiters),
      currentPosition_(0),
      maxPosition_(str.length()),
      tokenStart_(0),
      tokenEnd_(0) {}

StringTokenizer::StringTokenizer(const String& str) : StringTokenizer(str, String(" \t\n\r")) {}

int StringTokenizer::countTokens() const {
  int count = 0;
  int pos = currentPosition_;
  const int end = str_.length();
  while (pos < end) {
    while (pos < end && isDelimiter(str_.charAt(pos))) ++pos;
    if (pos >= end) break;
    while (pos < end && !isDelimiter(str_.charAt(pos))) ++pos;
    ++count;
  }
  return count;
}

bool StringTokenizer::hasMoreElements() { return hasMoreTokens(); }

// Finds the bounds of the next token without consuming it. A run of
// delimiters up to the end still counts as a (empty) token.
bool StringTokenizer::hasMoreTokens() {
  int pos = currentPosition_;
  const int end = str_.length();
  if (pos >= end) return false;
  while (pos < end && isDelimiter(str_.charAt(pos))) ++pos;
  tokenStart_ = pos;
  if (pos < end) {
    while (pos < end && !isDelimiter(str_.charAt(pos))) ++pos;
    tokenEnd_ = pos - 1;
  } else {
    tokenEnd_ = pos;
  }
  return true;
}

String StringTokenizer::nextElement() { return nextToken(); }

String StringTokenizer::nextToken(const String& delimiters) {
  delimiters_ = delimiters;
  return nextToken();
}

String StringTokenizer::nextToken() {
  if (hasMoreTokens()) {
    currentToken_ = str_.substring(tokenStart_, tokenEnd_);
    currentPosition_ = tokenEnd_ + 1;
    const int end = str_.length();
    while (currentPosition_ < end && isDelimiter(str_.charAt(currentPosition_))) ++currentPosition_;
  } else {
    // Used up: the last token again (empty when there never was one).
    currentToken_ = str_.substring(tokenStart_, maxPosition_ - 1);
  }
  return currentToken_;
}
