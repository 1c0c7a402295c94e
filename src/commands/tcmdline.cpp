// SPDX-License-Identifier: Apache-2.0
#include "commands/tcmdline.h"

#include "commands/windowscommandline.h"
#include "rado/trace.h"

namespace {

// Both quote characters flip one shared switch, so they can be mixed: the text a'b c"d" is split
// as the single argument ab cd.
bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Blanks and control characters separate arguments.
bool isSeparator(char16_t c) { return String::isTrimmable(c); }

// A shared empty String, so that getArg can hand out a reference for a missing argument without
// returning a temporary.
const String& emptyArgument() {
  static const String empty;
  return empty;
}

}  // namespace

TCmdLine::TCmdLine(const String& parameters) : args(new StringVector(64, 0)) {
  Trace trace("TCmdLine::TCmdLine");
  trace << "String is '" << parameters << "'\n";
  String text(parameters);
  text.trim();
  splitArguments(text);
  for (int i = 0; i < args->size(); ++i) {
    trace << "Arg #" << i << " = '" << *args->elementAt(i) << "'\n";
  }
}

// The vector owns each argument String made by splitArguments, so each one is deleted before the
// vector itself.
TCmdLine::~TCmdLine() {
  for (int i = 0; i < args->size(); ++i) delete args->elementAt(i);
  delete args;
}

void TCmdLine::splitArguments(const String& text) {
  const int length = text.length();
  int p = 0;
  while (p < length) {
    while (p < length && isSeparator(text.charAt(p))) ++p;
    // Trailing separators end the split here, so they never add an empty argument.
    if (p == length) break;
    // An argument starts only at a non-separator character. Empty text therefore gives no
    // argument, but the text '' gives one empty argument.
    String* arg = new String();
    bool quoting = false;
    for (; p < length; ++p) {
      char16_t c = text.charAt(p);
      if (isQuote(c)) {
        quoting = !quoting;
      } else if (!quoting && isSeparator(c)) {
        break;
      } else {
        arg->append(c);
      }
    }
    args->addElement(arg);
  }
}

int TCmdLine::getArgCount() const { return args->size(); }

const String& TCmdLine::getArg(int index) const {
  const String* arg = args->elementAt(index);
  return arg != nullptr ? *arg : emptyArgument();
}

String TCmdLine::getQuotedArg(int index) const {
  String arg(getArg(index));
  if (arg.indexOf(u' ') >= 0) {
    arg.insert(0, u"\"");
    arg.append(u'"');
  }
  return arg;
}

String TCmdLine::getCommandLineArg(int index) const {
  const String& arg = getArg(index);
  // Arguments after the program name get the C run time's escaping, while the name gets plain
  // double quotes; an empty name becomes "" so it still takes its place.
  if (index > 0) return String(windowscommandline::quoteArgument(arg.toMultiByte()).c_str());
  if (arg.length() > 0 && arg.indexOf(u' ') < 0 && arg.indexOf(u'\t') < 0) return arg;
  String quoted(arg);
  quoted.insert(0, u"\"");
  quoted.append(u'"');
  return quoted;
}
