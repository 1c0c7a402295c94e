// SPDX-License-Identifier: Apache-2.0
#include "rado/jproperties.h"

Properties::Properties(const Properties* defaults) : Hashtable(32), defaults_(defaults) {}

String Properties::getProperty(const String& key, const String& defaultValue) const {
  String* value = getProperty(key);
  return value != nullptr ? *value : defaultValue;
}

// A value that is not a String counts as absent.
String* Properties::getProperty(const String& key) const {
  String* value = dynamic_cast<String*>(get(&key));
  if (value == nullptr && defaults_ != nullptr) value = defaults_->getProperty(key);
  return value;
}
