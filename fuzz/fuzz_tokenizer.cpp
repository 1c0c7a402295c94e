// SPDX-License-Identifier: Apache-2.0
// StringTokenizer over a text and a set of delimiters (a 0x00 byte ends the
// delimiters' part of the input): the tokens are the text's runs of
// non-delimiters in order, countTokens always tells how many are left, and
// once they are used up nextToken gives the last one again (with whatever
// delimiters ended the text).
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "rado/jstringtokenizer.h"

namespace {

std::vector<std::u16string> runsOf(const std::u16string& text, const std::u16string& delimiters) {
  std::vector<std::u16string> runs;
  std::u16string run;
  for (char16_t c : text) {
    if (delimiters.find(c) != std::u16string::npos) {
      if (!run.empty()) runs.push_back(run);
      run.clear();
    } else {
      run.push_back(c);
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzz::bytes(data, size);
  size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  String delimiters = fuzz::narrowText(input.substr(0, split));
  String text = fuzz::narrowText(input.substr(split + 1));
  std::vector<std::u16string> runs = runsOf(fuzz::units(text), fuzz::units(delimiters));

  StringTokenizer tokenizer(text, delimiters);
  std::vector<std::u16string> tokens;
  while (true) {
    FUZZ_CHECK(tokenizer.countTokens() == static_cast<int>(runs.size() - std::min(runs.size(), tokens.size())));
    if (!tokenizer.hasMoreTokens()) break;
    tokens.push_back(fuzz::units(tokenizer.nextToken()));
    FUZZ_CHECK(tokens.size() <= runs.size() + 1);
  }
  if (runs.empty() && text.length() > 0) {
    // Only delimiters: one empty token.
    FUZZ_CHECK(tokens == std::vector<std::u16string>(1));
  } else {
    FUZZ_CHECK(tokens == runs);
  }
  std::u16string again = fuzz::units(tokenizer.nextToken());
  if (runs.empty()) {
    FUZZ_CHECK(again.empty() || (text.length() > 0 && again.size() <= static_cast<size_t>(text.length())));
  } else {
    FUZZ_CHECK(again.compare(0, runs.back().size(), runs.back()) == 0);
    std::u16string rest = again.substr(runs.back().size());
    for (char16_t c : rest) FUZZ_CHECK(delimiters.indexOf(c) >= 0);
  }
  return 0;
}
