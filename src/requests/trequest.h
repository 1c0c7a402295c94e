// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_TREQUEST_H
#define REQUESTS_TREQUEST_H

#include "rado/jobject.h"
#include "rado/jstring.h"

// How far a request has got; the words stand in columns 6-9 of its line.
enum TRequestState {
  stateNull = 0,  // "null": not yet run, and any unknown word
  stateDone = 1,  // "done"
  stateFail = 2,  // "fail"
  stateSkip = 3,  // "skip"
  stateWait = 4,  // "wait": running, or waiting for an asynchronous request
};

// The command a request runs; the words stand in columns 17-20 of its line.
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
};

// One line of a request file, in fixed columns after trimming:
//   0 agent, 2 failure action, 4 success action, 6-9 state word,
//   11-15 sequence number (left-aligned), 17-20 command word, 22- parameters.
class TRequest : public Object {
 public:
  TRequest();
  ~TRequest() override;

  // Parses a line into the record: 1, or 0 (record unchanged) when the
  // trimmed line has fewer than 20 characters.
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
