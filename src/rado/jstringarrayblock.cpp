// SPDX-License-Identifier: Apache-2.0
// StringArray's environment-block form, built on the byte streams.
#include <cstring>

#include "rado/jarray.h"
#include "rado/joutputstream.h"

ByteArray* StringArray::toMultiByteBlock() const {
  ByteArrayOutputStream block(32);
  for (int i = 0; i < length(); ++i) {
    const char* text = (*this)[i].toMultiByte();
    // The block fails to grow only past 2 GiB, beyond any environment a
    // system takes.
    (void)block.write(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
    (void)block.write(0);
  }
  (void)block.write(0);
  return block.toByteArray();
}
