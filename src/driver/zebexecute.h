// SPDX-License-Identifier: Apache-2.0
#ifndef DRIVER_ZEBEXECUTE_H
#define DRIVER_ZEBEXECUTE_H

class StringArray;
class TCommand;
class TRequest;
class TRequestFileName;

// What a run of the request file came to.
enum ExecuteOutcome {
  outcomeRunning = 0,    // internal: the loop goes on
  outcomeWaiting = 1,    // an asynchronous request was handed to an agent
  outcomeCompleted = 2,  // the end of the file was reached
  outcomeFailed = 3,     // the file failed
  // Reading or writing the request file failed: the run stopped where it
  // stood, for what the file holds is no longer known. Said in the message
  // log (ZEB0021 for a read, ZEB0013 for a request's state not written
  // back) and in a level-4 trace line with the reason. The file has not
  // finished and keeps its name.
  outcomeBroken = 4,
  // The callback's number is not that of the waiting request: nothing of
  // the file was changed.
  outcomeRefused = 5,
  // The file failed as with outcomeFailed, and the run itself ends as a
  // fatal error ends it (exit status -1): it ran out of memory (ZEB0050), or
  // a termination run could not read its request data file (ZEB0049).
  outcomeAborted = 6,
};

// Makes the command of a request; the caller deletes it. Null when the
// request names no command of its family.
typedef TCommand* (*CommandFactory)(const TRequest& request);

// Runs the request file RunState::requestDirectory/requestFileName. With
// firstRun 0 the file waits for an asynchronous request: the requests already
// processed are passed over and the waiting one is completed through its
// command's onTerminate(arguments) before the loop goes on, provided it is
// the request of requestFileName's sequence number (see the .cpp). When the run ends
// waiting again, requestFileName takes the server, the sequence number and
// the command's name. Returns an ExecuteOutcome other than outcomeRunning.
int doExecute(TRequestFileName& requestFileName, int firstRun, const StringArray& arguments);

// The same with commands made by factory instead of getCommandFromRequest.
int doExecute(TRequestFileName& requestFileName, int firstRun, const StringArray& arguments,
              CommandFactory factory);

#endif
