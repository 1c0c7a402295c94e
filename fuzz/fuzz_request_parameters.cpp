// SPDX-License-Identifier: Apache-2.0
// A request's parameter text split into arguments: no argument holds a
// quote, and arguments that quoting can carry (not empty, no quote, no
// separator but the blank) come back the same when their quoted forms are
// joined by blanks and split again.
#include <vector>

#include "commands/tcmdline.h"
#include "fuzzsupport.h"

namespace {

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

// What getQuotedArg can give back: it quotes for a blank only.
bool carriedByQuoting(const String& arg) {
  if (arg.length() == 0) return false;
  for (int i = 0; i < arg.length(); ++i) {
    char16_t c = arg.charAt(i);
    if (isQuote(c) || (String::isTrimmable(c) && c != u' ')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String text = fuzz::narrowText(fuzz::bytes(data, size));
  TCmdLine line(text);
  String joined;
  std::vector<String> carried;
  for (int i = 0; i < line.getArgCount(); ++i) {
    const String& arg = line.getArg(i);
    for (int k = 0; k < arg.length(); ++k) FUZZ_CHECK(!isQuote(arg.charAt(k)));
    String quoted = line.getQuotedArg(i);
    FUZZ_CHECK(quoted == arg || (arg.indexOf(u' ') >= 0 && quoted.length() == arg.length() + 2));
    if (!carriedByQuoting(arg)) continue;
    if (joined.length() > 0) joined.append(u' ');
    joined.append(quoted);
    carried.push_back(arg);
  }
  FUZZ_CHECK(line.getArg(line.getArgCount()).length() == 0 && line.getArg(-1).length() == 0);

  TCmdLine again(joined);
  FUZZ_CHECK(again.getArgCount() == static_cast<int>(carried.size()));
  for (size_t i = 0; i < carried.size(); ++i) FUZZ_CHECK(again.getArg(static_cast<int>(i)) == carried[i]);
  return 0;
}
