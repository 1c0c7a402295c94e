// SPDX-License-Identifier: Apache-2.0
// Integer::parseInt against the plain rule (an optional "-", then the decimal
// digits up to the first one the radix lacks, with 32-bit wrap-around),
// and Integer::toString read back by parseInt in radix 10. The first byte
// chooses the radix and whether the text is read as bytes or as 16-bit
// characters.
#include <cstring>
#include <string>

#include "fuzzsupport.h"
#include "rado/jinteger.h"

namespace {

int digitValue(char16_t c, int radix) {
  if (radix < 2 || radix > 36) return -1;
  int value = c - u'0';
  return value < radix ? value : -1;
}

int referenceParse(const std::u16string& text, int radix) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  uint32_t result = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digitValue(text[i], radix) >= 0; ++i) {
    result = result * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digitValue(text[i], radix));
  }
  if (negative) result = 0u - result;
  int value;
  std::memcpy(&value, &result, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int radix = static_cast<int8_t>(data[0]) % 40;
  // Odd radix bytes read the rest as 16-bit characters, so that the other
  // scripts' digits are offered too.
  std::string rest = fuzz::bytes(data + 1, size - 1);
  String text = data[0] % 2 == 1 ? fuzz::wideText(rest) : fuzz::narrowText(rest);
  FUZZ_CHECK(Integer::parseInt(text, radix) == referenceParse(fuzz::units(text), radix));

  int value = 0;
  std::memcpy(&value, data + 1, std::min(size - 1, sizeof value));
  FUZZ_CHECK(Integer::parseInt(Integer::toString(value, 10), 10) == value);
  FUZZ_CHECK(Integer::parseInt(String::valueOf(value), 10) == value);
  return 0;
}
