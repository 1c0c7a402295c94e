// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_text.h"

// The narrow text is the bytes of the file: nothing to convert either way.
namespace platform {

TextConversion narrowFromUtf8(const std::string& utf8, std::string* narrow) {
  *narrow = utf8;
  return TextConversion::done;
}

std::string utf8FromNarrow(const std::string& narrow) { return narrow; }

}  // namespace platform
