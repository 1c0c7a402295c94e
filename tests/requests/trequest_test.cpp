// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "requests/trequest.h"
#include "support/printers.h"

namespace {

// Each case pins the fixed columns assignLine reads after trimming surrounding blanks, tabs and
// CR/LF: agent at 0, failure action at 2, success action at 4, state word at 6–9, number at 11–15,
// command word at 17–20, and parameters from 22 to the trimmed end. The separators between fields
// are not checked, and toLine writes them back as blanks.
TEST(TRequestTest, AssignLineAndToLine) {
  struct Case {
    const char* name;
    const char16_t* line;
    char16_t agent, failureAction, successAction;
    int state, sequenceNumber, command;
    const char16_t* parameters;
    const char16_t* toLine;
  };
  // The "exactly 20 characters" case is the shortest line accepted. Its cut-short "lru" is an
  // unknown command, so toLine writes "null", with no blank after it because the parameters are
  // empty. Only leading digits count, so "12ab" reads as 12 and "  12" as 0, and state words match
  // only in lower case.
  const Case cases[] = {
      {"plain", u"V N 2 null 0     lrun prog arg", u'V', u'N', u'2', stateNull, 0, commandLrun, u"prog arg",
       u"V N 2 null 0     lrun prog arg"},
      {"carriage return and line feed", u"K Q N wait 42    send pkg target\r\n", u'K', u'Q', u'N', stateWait, 42,
       commandSend, u"pkg target", u"K Q N wait 42    send pkg target"},
      {"surrounding blanks", u"  \tV N N done 7     cat. x  \r\n", u'V', u'N', u'N', stateDone, 7, commandCat,
       u"x", u"V N N done 7     cat. x"},
      {"exactly 20 characters", u"K Q 1 skip 12    lru", u'K', u'Q', u'1', stateSkip, 12, commandNull, u"",
       u"K Q 1 skip 12    null"},
      {"command word without parameters", u"V N N fail -1    ls..", u'V', u'N', u'N', stateFail, -1, commandLs,
       u"", u"V N N fail -1    ls.."},
      {"number after two blanks", u"V N N null   12  lrun x", u'V', u'N', u'N', stateNull, 0, commandLrun, u"x",
       u"V N N null 0     lrun x"},
      {"number with letters", u"V N N null 12ab  lrun x", u'V', u'N', u'N', stateNull, 12, commandLrun, u"x",
       u"V N N null 12    lrun x"},
      {"separators that are not blanks", u"VxNyNzdone_5____!rtrf!a b", u'V', u'N', u'N', stateDone, 5, commandRtrf,
       u"a b", u"V N N done 5     rtrf a b"},
      {"capital state word", u"V N N Done 0     lrun x", u'V', u'N', u'N', stateNull, 0, commandLrun, u"x",
       u"V N N null 0     lrun x"},
      {"capital state word", u"V N N DONE 0     lrun x", u'V', u'N', u'N', stateNull, 0, commandLrun, u"x",
       u"V N N null 0     lrun x"},
      {"unknown command word", u"V N N null 0     LRUN x", u'V', u'N', u'N', stateNull, 0, commandNull, u"x",
       u"V N N null 0     null x"},
      {"parameters with blanks and quotes", u"V N N null 0     lrun \"C:\\a b\\x.exe\"  -y \"q r\"   \r\n", u'V',
       u'N', u'N', stateNull, 0, commandLrun, u"\"C:\\a b\\x.exe\"  -y \"q r\"",
       u"V N N null 0     lrun \"C:\\a b\\x.exe\"  -y \"q r\""},
      {"parameters after two blanks", u"V N N null 0     lrun  x", u'V', u'N', u'N', stateNull, 0, commandLrun,
       u" x", u"V N N null 0     lrun  x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRequest r;
    // ASSERT_EQ returns from the whole test, so a line that fails to parse also stops every case
    // after it.
    ASSERT_EQ(r.assignLine(c.line), 1);
    EXPECT_EQ(r.getAgent(), c.agent);
    EXPECT_EQ(r.getFailureAction(), c.failureAction);
    EXPECT_EQ(r.getSuccessAction(), c.successAction);
    EXPECT_EQ(r.getState(), c.state);
    EXPECT_EQ(r.getSequenceNumber(), c.sequenceNumber);
    EXPECT_EQ(r.getCommand(), c.command);
    // Parameters keep inner and leading blanks ("lrun  x" gives " x") but lose trailing blanks and
    // the line end.
    EXPECT_EQ(r.getParameters(), String(c.parameters));
    EXPECT_EQ(r.toLine(), String(c.toLine));
  }
}

// Each field written by toLine stands at the columns the field table gives
// it, and reads back from there unchanged.
TEST(TRequestTest, WrittenLineKeepsEveryFieldAtItsColumn) {
  struct Case {
    const char* name;
    const char16_t* line;
    const char16_t* fields[7];  // in the order of requestFields
  };
  const Case cases[] = {
      {"every field full", u"K Q 9 wait 12345 lcpy a  b", {u"K", u"Q", u"9", u"wait", u"12345", u"lcpy", u"a  b"}},
      {"short number, padded", u"V N 1 done 7     ls.. x", {u"V", u"N", u"1", u"done", u"7    ", u"ls..", u"x"}},
      {"negative number", u"V 2 N skip -1    del. y", {u"V", u"2", u"N", u"skip", u"-1   ", u"del.", u"y"}},
  };
  // The build fails if requestFields gains or loses a field, so the seven expected texts per case
  // cannot fall out of step with the table.
  static_assert(sizeof requestFields / sizeof requestFields[0] == 7, "one expected text per field");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRequest written;
    ASSERT_EQ(written.assignLine(c.line), 1);
    const String line = written.toLine();
    for (int i = 0; i < 7; ++i) {
      const TRequestField& f = requestFields[i];
      SCOPED_TRACE(f.name);
      // The field marked toLineEnd, the parameters, runs to the end of the written line. The
      // others are cut at their own bounds, so a short number shows its padding, as in "7    ".
      const String text =
          f.last == TRequestField::toLineEnd ? line.substring(f.first) : line.substring(f.first, f.last);
      EXPECT_EQ(text, String(c.fields[i]));
    }
    // A fresh record read from the written line must give back every field and the same line, so
    // assignLine undoes toLine on toLine's own output.
    TRequest read;
    ASSERT_EQ(read.assignLine(line), 1);
    EXPECT_EQ(read.getAgent(), written.getAgent());
    EXPECT_EQ(read.getFailureAction(), written.getFailureAction());
    EXPECT_EQ(read.getSuccessAction(), written.getSuccessAction());
    EXPECT_EQ(read.getState(), written.getState());
    EXPECT_EQ(read.getSequenceNumber(), written.getSequenceNumber());
    EXPECT_EQ(read.getCommand(), written.getCommand());
    EXPECT_EQ(read.getParameters(), written.getParameters());
    EXPECT_EQ(read.toLine(), line);
  }
}

// A rejected line returns 0 and leaves the earlier fields untouched. Length counts after trimming,
// so the padded last line, 18 characters once trimmed, is still too short.
TEST(TRequestTest, ShortLineIsNotARequest) {
  TRequest r;
  ASSERT_EQ(r.assignLine(u"K Q N wait 42    send x"), 1);
  for (const char16_t* line : {u"", u"\r\n", u"K Q N wait 42    se", u"   K Q N wait 42    s  \r\n"}) {
    EXPECT_EQ(r.assignLine(line), 0);
    EXPECT_EQ(r.toLine(), String(u"K Q N wait 42    send x"));
  }
}

// A default record reads as a failed, already processed request numbered -1. toLine's text then
// begins at the state word, with nothing before it for the blank agent.
TEST(TRequestTest, NeverAssignedRecord) {
  TRequest r;
  EXPECT_EQ(r.getAgent(), u' ');
  EXPECT_EQ(r.getState(), stateFail);
  EXPECT_EQ(r.getSequenceNumber(), -1);
  EXPECT_EQ(r.getCommand(), commandNull);
  EXPECT_TRUE(r.isProcessed());
  EXPECT_EQ(r.toLine(), String(u"fail -1    null"));
}

// Only state and number change. The number is left-aligned and padded to five columns, a longer
// one such as 123456 pushes the command word right, and a code without a word writes an empty
// state word, leaving two blanks.
TEST(TRequestTest, StateAndNumberChanges) {
  struct Case {
    int state;
    int sequenceNumber;
    const char16_t* toLine;
  };
  const Case cases[] = {
      {stateWait, 0, u"V N N wait 0     lrun x"},
      {stateDone, 12345, u"V N N done 12345 lrun x"},
      {stateSkip, -1234, u"V N N skip -1234 lrun x"},
      {stateWait, 123456, u"V N N wait 123456 lrun x"},  // longer than the stored line
      {9, 0, u"V N N  0     lrun x"},                    // no word for the code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequenceNumber);
    TRequest r;
    ASSERT_EQ(r.assignLine(u"V N N null 0     lrun x"), 1);
    r.setState(c.state);
    r.setSequenceNumber(c.sequenceNumber);
    EXPECT_EQ(r.toLine(), String(c.toLine));
  }
}

TEST(TRequestTest, IsProcessed) {
  // One entry per state code in the order null, done, fail, skip, wait, so only done, fail and
  // skip count as processed. The record is never given a line; setState acts on the default
  // record.
  const bool processed[] = {false, true, true, true, false};
  TRequest r;
  for (int state = stateNull; state <= stateWait; ++state) {
    r.setState(state);
    EXPECT_EQ(r.isProcessed(), processed[state]) << state;
  }
}

TEST(TRequestTest, WordTables) {
  const char16_t* states[] = {u"null", u"done", u"fail", u"skip", u"wait"};
  for (int code = 0; code < 5; ++code) {
    EXPECT_EQ(TRequest::stateWord(code), String(states[code]));
    EXPECT_EQ(TRequest::stateCode(states[code]), code);
  }
  // The table's end is the first code without a word, so a new command
  // extends the walk without touching this test.
  int commandCount = 0;
  // The walk stops at the first code whose word is empty. Each word before it must be four
  // characters, with short ones padded with dots as in "ls..", and must map back to its own code.
  while (TRequest::commandWord(commandCount).length() > 0) {
    String word = TRequest::commandWord(commandCount);
    EXPECT_EQ(word.length(), 4) << commandCount;
    EXPECT_EQ(TRequest::commandCode(word), commandCount) << commandCount;
    ++commandCount;
  }
  const struct {
    int code;
    const char16_t* word;
  } known[] = {{commandNull, u"null"}, {commandLscm, u"lscm"}, {commandLs, u"ls.."},   {commandBld, u"bld."},
               {commandSend, u"send"}, {commandSndf, u"sndf"}, {commandDel, u"del."},  {commandDelf, u"delf"},
               {commandRetr, u"retr"}, {commandInst, u"inst"}, {commandExec, u"exec"}, {commandDlcm, u"dlcm"},
               {commandUcat, u"ucat"}, {commandCat, u"cat."},  {commandRtrf, u"rtrf"}, {commandRrun, u"rrun"},
               {commandLrun, u"lrun"}, {commandLdel, u"ldel"}, {commandLcpy, u"lcpy"}};
  for (const auto& k : known) {
    // Each pinned code must lie inside the walked table, so a gap that cut the walk short fails
    // here.
    EXPECT_LT(k.code, commandCount) << k.code;
    EXPECT_EQ(TRequest::commandWord(k.code), String(k.word)) << k.code;
  }
  // Codes outside the tables give an empty word, and empty, short, long or capitalised words give
  // code 0 from both lookups.
  EXPECT_EQ(TRequest::stateWord(5), String());
  EXPECT_EQ(TRequest::stateWord(-1), String());
  EXPECT_EQ(TRequest::commandWord(-1), String());
  for (const char16_t* word : {u"", u"wai", u"waits", u"Wait", u"ls", u"cat"}) {
    EXPECT_EQ(TRequest::stateCode(word), 0);
    EXPECT_EQ(TRequest::commandCode(word), 0);
  }
}

// A word the built-in table lacks is asked of the lookup the program sets
// (the agent families' own words); the table's words and "null" never are,
// and without a lookup such a word reads as unknown.
TEST(TRequestTest, WordsBeyondTheTableComeFromTheLookup) {
  // The destructor clears the lookup even when an ASSERT returns early, so later tests start with
  // no lookup set.
  struct ResetLookup {
    ~ResetLookup() { TRequest::setCommandWordLookup({nullptr, nullptr}); }
  } reset;
  const String line(u"T N 2 wait 7     mvrq a b");
  TRequest unknown;
  ASSERT_EQ(unknown.assignLine(line), 1);
  EXPECT_EQ(unknown.getCommand(), commandNull);

  // Static so the lambdas can count calls without capturing anything.
  static int asked = 0;
  // The first function maps a word to a code, 0 for words it does not know. The second maps a code
  // back to a word, empty for codes it does not know.
  TRequest::setCommandWordLookup({[](const String& word) {
                                    ++asked;
                                    return word == String(u"mvrq") ? int(commandFamilyOwn) : 0;
                                  },
                                  [](int code) { return String(code == commandFamilyOwn ? u"mvrq" : u""); }});
  TRequest r;
  ASSERT_EQ(r.assignLine(line), 1);
  EXPECT_EQ(r.getCommand(), commandFamilyOwn);
  EXPECT_EQ(r.toLine(), line);
  // A code past the family's own gets the lookup's empty word, and a near-miss word gets its 0,
  // which reads as commandNull.
  EXPECT_EQ(TRequest::commandWord(commandFamilyOwn + 1), String());
  EXPECT_EQ(TRequest::commandCode(String(u"mvrx")), commandNull);
  // The counter is reset because the assignment of "mvrq" above did ask the lookup, so the check
  // below covers only table words.
  asked = 0;
  for (const char16_t* word : {u"null", u"send", u"lcpy"})
    EXPECT_EQ(TRequest::commandWord(TRequest::commandCode(word)), String(word));
  EXPECT_EQ(asked, 0) << "the table's words are its own";
}

}  // namespace
