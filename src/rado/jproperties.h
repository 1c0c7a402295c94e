// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JPROPERTIES_H
#define RADO_JPROPERTIES_H

#include "rado/jhashtable.h"
#include "rado/jstring.h"

// A Hashtable of String values that falls back to a second table of
// defaults for the keys it does not hold itself.
class Properties : public Hashtable {
 public:
  // The defaults are not owned and may be null.
  explicit Properties(const Properties* defaults = nullptr);

  // The value found here, else in the defaults, else the default given.
  virtual String getProperty(const String& key, const String& defaultValue) const;
  // The value found here, else in the defaults; null when neither has it.
  virtual String* getProperty(const String& key) const;

 private:
  const Properties* defaults_;
};

#endif
