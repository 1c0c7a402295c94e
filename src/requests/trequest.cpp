// SPDX-License-Identifier: Apache-2.0
#include "requests/trequest.h"

#include <initializer_list>

#include "rado/jinteger.h"
#include "rado/trace.h"

namespace {

// Indexed by code.
const char16_t* const stateWords[] = {u"null", u"done", u"fail", u"skip", u"wait"};
// Indexed by code, in the order of TCommandCode from 0 to 18; any other code goes to the family
// lookup.
const char16_t* const commandWords[] = {u"null", u"lscm", u"ls..", u"bld.", u"send", u"sndf", u"del.",
                                        u"delf", u"retr", u"inst", u"exec", u"dlcm", u"ucat", u"cat.",
                                        u"rtrf", u"rrun", u"lrun", u"ldel", u"lcpy"};

// Both functions stay null until setCommandWordLookup, so commandCode and commandWord know only
// the table's words until then.
TRequest::CommandWordLookup commandWordLookup{nullptr, nullptr};

// toLine writes the fields one after another with a blank between them:
// that puts each at its column as long as they follow so in the table.
constexpr bool fieldsFollowOneBlankApart() {
  const TRequestField* previous = nullptr;
  for (const TRequestField& f : requestFields) {
    // Each field must start two columns after the previous one's last: state ends at 9, so the
    // number starts at 11. The parameters come last, so their toLineEnd is never read as a
    // previous field's last.
    if (previous != nullptr && f.first != previous->last + 2) return false;
    previous = &f;
  }
  return true;
}
static_assert(fieldsFollowOneBlankApart(), "toLine writes the request fields one blank apart");

// The characters of one field of a trimmed line.
String field(const String& text, const TRequestField& f) {
  return f.last == TRequestField::toLineEnd ? text.substring(f.first) : text.substring(f.first, f.last);
}

template <int N>
int codeOf(const char16_t* const (&words)[N], const String& word) {
  for (int code = 0; code < N; ++code) {
    if (word.compareTo(words[code]) == 0) return code;
  }
  // An unknown word gives 0, which is also the code of "null" in both tables, so callers cannot
  // tell the two apart by the code alone.
  return 0;
}

template <int N>
String wordOf(const char16_t* const (&words)[N], int code) {
  // A negative code or one past the table gives an empty String instead of reading outside the
  // array.
  return code >= 0 && code < N ? String(words[code]) : String();
}

}  // namespace

TRequest::TRequest()
    : agent_(u' '),
      failureAction_(u' '),
      successAction_(u' '),
      state_(stateFail),
      sequenceNumber_(-1),
      command_(commandNull) {}

TRequest::~TRequest() = default;

int TRequest::assignLine(const String& line) {
  Trace trace("TRequest::assignLine");
  String text = line;
  text.trim();
  trace << "line is '" << text << "'\n";
  // Every field is assigned only after this check, so a short line leaves the record as it was.
  if (text.length() < requestMinimumLength) return 0;
  agent_ = text.charAt(fieldAgent.first);
  failureAction_ = text.charAt(fieldFailureAction.first);
  successAction_ = text.charAt(fieldSuccessAction.first);
  state_ = stateCode(field(text, fieldState));
  sequenceNumber_ = Integer::parseInt(field(text, fieldSequenceNumber), 10);
  command_ = commandCode(field(text, fieldCommand));
  parameters_ = field(text, fieldParameters);
  return 1;
}

String TRequest::toLine() const {
  String line;
  for (char16_t ch : {agent_, failureAction_, successAction_}) {
    if (ch != 0) line.append(ch);
    line.append(u' ');
  }
  line.append(stateWord(state_)).append(u' ');
  // Padded with blanks on the right to the field's five columns: 42 becomes "42   ", which puts
  // the command word at column 17. A longer number pushes every later field right.
  String number = String::valueOf(sequenceNumber_);
  while (number.length() < fieldSequenceNumber.width()) number.append(u' ');
  line.append(number).append(u' ');
  line.append(commandWord(command_)).append(u' ');
  line.append(parameters_);
  return line.trim();
}

// stateNull, stateWait and any other code count as not processed.
bool TRequest::isProcessed() const { return state_ == stateDone || state_ == stateFail || state_ == stateSkip; }

int TRequest::stateCode(const String& word) { return codeOf(stateWords, word); }

String TRequest::stateWord(int code) { return wordOf(stateWords, code); }

int TRequest::commandCode(const String& word) {
  const int code = codeOf(commandWords, word);
  // A 0 from the table is a real match only for the word "null" itself; any other unknown word
  // goes to the family lookup when one is set.
  if (code != commandNull || word.compareTo(commandWords[commandNull]) == 0) return code;
  return commandWordLookup.code != nullptr ? commandWordLookup.code(word) : commandNull;
}

String TRequest::commandWord(int code) {
  String word = wordOf(commandWords, code);
  if (word.length() > 0 || commandWordLookup.word == nullptr) return word;
  // Only codes outside 0 to 18, such as commandFamilyOwn and above, reach the lookup.
  return commandWordLookup.word(code);
}

// The lookup is shared by every TRequest. A line parsed before it is set reads a family word as
// commandNull.
void TRequest::setCommandWordLookup(CommandWordLookup lookup) { commandWordLookup = lookup; }
