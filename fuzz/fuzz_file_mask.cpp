// SPDX-License-Identifier: Apache-2.0
// The file mask of the termination search: "?" takes one character, "*" any
// run of them. The matcher agrees with a plain table-driven matcher on every
// mask and name (a 0x00 byte ends the mask's part of the input).
#include <string>
#include <vector>

#include "driver/zebtermination.h"
#include "fuzzsupport.h"

namespace {

// matched[i][j]: the first i characters of the mask match the first j of
// the name.
bool referenceMatch(const std::u16string& mask, const std::u16string& name) {
  std::vector<std::vector<char>> matched(mask.size() + 1, std::vector<char>(name.size() + 1, 0));
  matched[0][0] = 1;
  for (size_t i = 1; i <= mask.size(); ++i) {
    char16_t m = mask[i - 1];
    matched[i][0] = m == u'*' && matched[i - 1][0];
    for (size_t j = 1; j <= name.size(); ++j) {
      if (m == u'*') {
        matched[i][j] = matched[i - 1][j] || matched[i][j - 1];
      } else {
        matched[i][j] = (m == u'?' || m == name[j - 1]) && matched[i - 1][j - 1];
      }
    }
  }
  return matched[mask.size()][name.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzz::bytes(data, size);
  size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  String mask = fuzz::narrowText(input.substr(0, split));
  String name = fuzz::narrowText(input.substr(split + 1));
  bool expected = referenceMatch(fuzz::units(mask), fuzz::units(name));
  FUZZ_CHECK(WildcardFilter::matches(mask, name) == expected);
  WildcardFilter filter(mask);
  FUZZ_CHECK(filter.accept(nullptr, &name) == expected);
  // Every name matches itself when it holds no wildcard.
  if (name.indexOf(u'*') < 0 && name.indexOf(u'?') < 0) FUZZ_CHECK(WildcardFilter::matches(name, name));
  return 0;
}
