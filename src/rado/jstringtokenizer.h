// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JSTRINGTOKENIZER_H
#define RADO_JSTRINGTOKENIZER_H

#include "rado/jobject.h"
#include "rado/jstring.h"

// Splits a text into tokens at any of a set of delimiter characters.
//
// Two behaviours callers meet: a non-empty text made only of delimiters gives
// hasMoreTokens true once and then an empty token, while countTokens is 0; and
// nextToken after the last token returns the last token again.
class StringTokenizer : public Object {
 public:
  StringTokenizer(const String& str, const String& delimiters);
  // Delimiters are space, tab, line feed and carriage return.
  explicit StringTokenizer(const String& str);

  // Virtual operations: Object's, then these in this order.
  virtual int countTokens() const;
  virtual bool hasMoreElements();
  virtual bool hasMoreTokens();
  virtual String nextElement();
  virtual String nextToken(const String& delimiters);
  virtual String nextToken();

 private:
  bool isDelimiter(char16_t ch) const { return delimiters_.indexOf(ch, 0) >= 0; }

  String str_;
  String delimiters_;
  int currentPosition_;
  int maxPosition_;
  int tokenStart_;
  int tokenEnd_;
  String currentToken_;
};

#endif
