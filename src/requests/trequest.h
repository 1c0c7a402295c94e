// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_TREQUEST_H
#define REQUESTS_TREQUEST_H

#include "rado/jobject.h"
#include "rado/jstring.h"

// How far a request has got; the words stand in the state field of its line.
enum TRequestState {
  stateNull = 0,  // "null": not yet run, and any unknown word
  stateDone = 1,  // "done"
  stateFail = 2,  // "fail"
  stateSkip = 3,  // "skip"
  stateWait = 4,  // "wait": running, or waiting for an asynchronous request
};

// The command a request runs; the words stand in the command field of its line.
enum TCommandCode {
  commandNull = 0,   // "null", and any unknown word
  commandLscm = 1,   // "lscm"
  commandLs = 2,     // "ls.."
  commandBld = 3,    // "bld."
  commandSend = 4,   // "send"
  commandSndf = 5,   // "sndf"
  commandDel = 6,    // "del."
  commandDelf = 7,   // "delf"
  commandRetr = 8,   // "retr"
  commandInst = 9,   // "inst"
  commandExec = 10,  // "exec"
  commandDlcm = 11,  // "dlcm"
  commandUcat = 12,  // "ucat"
  commandCat = 13,   // "cat."
  commandRtrf = 14,  // "rtrf"
  commandRrun = 15,  // "rrun"
  commandLrun = 16,  // "lrun"
  commandLdel = 17,  // "ldel"
  commandLcpy = 18,  // "lcpy"
  // The first code of a word that an agent family brings of its own (not in
  // the table of trequest.cpp): see setCommandWordLookup.
  commandFamilyOwn = 100,
};

// A field of a request line: its columns, counted from 0 in the trimmed
// line, first and last inclusive. The parameters run to the line's end.
struct TRequestField {
  const char* name;
  int first;
  int last;  // toLineEnd: as far as the line goes

  static constexpr int toLineEnd = -1;
  constexpr int width() const { return last - first + 1; }
};

// The fixed columns of a request line, named once for the reader, the
// writer, zebstat and zeb --check. One blank stands between two fields.
constexpr TRequestField fieldAgent{"agent", 0, 0};
constexpr TRequestField fieldFailureAction{"failure action", 2, 2};
constexpr TRequestField fieldSuccessAction{"success action", 4, 4};
constexpr TRequestField fieldState{"state", 6, 9};
constexpr TRequestField fieldSequenceNumber{"sequence number", 11, 15};  // left-aligned
constexpr TRequestField fieldCommand{"command", 17, 20};
constexpr TRequestField fieldParameters{"parameters", 22, TRequestField::toLineEnd};
constexpr TRequestField requestFields[] = {fieldAgent,          fieldFailureAction, fieldSuccessAction, fieldState,
                                           fieldSequenceNumber, fieldCommand,       fieldParameters};

// A trimmed line shorter than this is no request; a line of exactly this
// length ends inside the command word, which then reads as unknown.
constexpr int requestMinimumLength = fieldCommand.last;

// One line of a request file, in the fixed columns of requestFields.
class TRequest : public Object {
 public:
  TRequest();
  ~TRequest() override;

  // Parses a line into the record: 1, or 0 (record unchanged) when the
  // trimmed line is shorter than requestMinimumLength.
  int assignLine(const String& line);
  // The record as a trimmed request line. A line parsed by assignLine comes
  // back with the same length as long as only the state or a number of at
  // most five characters has changed.
  String toLine() const;

  // "done", "fail" or "skip".
  bool isProcessed() const;

  void setState(int state) { state_ = state; }
  void setSequenceNumber(int sequenceNumber) { sequenceNumber_ = sequenceNumber; }

  char16_t getAgent() const { return agent_; }
  char16_t getFailureAction() const { return failureAction_; }
  char16_t getSuccessAction() const { return successAction_; }
  int getState() const { return state_; }
  int getSequenceNumber() const { return sequenceNumber_; }
  int getCommand() const { return command_; }
  const String& getParameters() const { return parameters_; }

  // Word to code gives 0 for an unknown word; code to word gives the empty
  // String for an unknown code. Words are compared exactly.
  static int stateCode(const String& word);
  static String stateWord(int code);
  static int commandCode(const String& word);
  static String commandWord(int code);

  // The words the agent families bring of their own. This layer knows no
  // family: the program sets the lookup at its start, and commandCode and
  // commandWord ask it for a word or code that the built-in table lacks.
  // Null functions (the default) know no word.
  struct CommandWordLookup {
    int (*code)(const String& word);  // 0 for a word it does not know
    String (*word)(int code);         // empty for a code it does not know
  };
  static void setCommandWordLookup(CommandWordLookup lookup);

 private:
  char16_t agent_;
  char16_t failureAction_;
  char16_t successAction_;
  int state_;
  int sequenceNumber_;
  int command_;
  String parameters_;
};

#endif
