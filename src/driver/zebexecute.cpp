// SPDX-License-Identifier: Apache-2.0
#include "driver/zebexecute.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "commands/csynchprocess.h"
#include "commands/tcommand.h"
#include "driver/tcommandfactory.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jcharacter.h"
#include "rado/jfile.h"
#include "rado/trace.h"
#include "requests/runstop.h"
#include "requests/trequest.h"
#include "requests/trequestfile.h"
#include "requests/trequestfilename.h"
#include "requests/zebmessages.h"

namespace {

// Applies a request's action character after its command has run: records
// the request's new state and marks the requests that the action skips.
// Returns the outcome that the action gives the file.
int performAction(Trace& trace, TRequestFile& requestFile, TRequest& request, char16_t action, bool writeBack) {
  const char narrow = static_cast<char>(action);
  trace << "done action is '" << String(&action, 1) << "'\n";
  if (action >= u'1' && action <= u'9') {
    logMessage(msg::ZEB0026, narrow);
    trace << "action: set 'done', skip specified number of requests, continue\n";
    request.setState(stateDone);
    requestFile.writeRequest(request);
    requestFile.nextRequest();
    requestFile.markSkipped(Character::digit(action, 10));
    return outcomeRunning;
  }
  if (action == u'N') {
    logMessage(msg::ZEB0024);
    trace << "action: set 'done', move to next\n";
    request.setState(stateDone);
    requestFile.writeRequest(request);
    requestFile.nextRequest();
    return outcomeRunning;
  }
  if (action == u'Q') {
    logMessage(msg::ZEB0025);
    trace << "action: set 'fail', skip remainder, fail request file\n";
    request.setState(stateFail);
    // After a failed read the record is not that of the current line, which
    // must not be overwritten with it.
    if (writeBack) requestFile.writeRequest(request);
    requestFile.nextRequest();
    requestFile.markSkipped(-1);
    return outcomeFailed;
  }
  logMessage(msg::ZEB0027, narrow);
  trace.setLevel(Trace::levelFatal) << "unknown action: " << static_cast<int>(action) << "\n";
  return outcomeFailed;
}

// The outcome of a run whose request file could not be read or written:
// the failure's reason is in the trace already, the message log says which.
int brokenRun(Trace& trace, const TRequestFile& requestFile) {
  trace.setLevel(Trace::levelFatal) << "the request file failed, the run stops here: "
                                    << requestFile.failure().text().c_str() << "\n";
  logMessage(requestFile.failedWriting() ? msg::ZEB0013 : msg::ZEB0021);
  return outcomeBroken;
}

// The request data file of a termination run exists but could not be read:
// the credentials the submission kept in it are lost, and no later request
// may run without them. The request about to run never started: it and the
// rest are written "skip", and the file fails.
int stopUnread(Trace& trace, TRequestFile& requestFile, TRequest& request, const DataFileOutcome& environment) {
  trace.setLevel(Trace::levelFatal)
      << "the request data file could not be read, the run stops before the request\n";
  logMessage(msg::ZEB0049, environment.path.toMultiByte(), environment.readFailure.text().c_str());
  request.setState(stateSkip);
  requestFile.writeRequest(request);
  requestFile.nextRequest();
  requestFile.markSkipped(-1);
  return outcomeAborted;
}

// Whether the waiting request is the one the callback was made for. An
// agent may call again for a request that a killed run completed just before
// it handed the next one over: the next line then waits, its number not yet
// written (0), and must not be completed with the earlier request's result.
// A number that did not fit the line's field was written as 0 too, so 0 is
// accepted unless an earlier line shows the number was used already.
bool belongsToCallback(const TRequest& waiting, int callbackNumber, const std::vector<int>& earlierNumbers) {
  const int written = waiting.getSequenceNumber();
  if (written == callbackNumber) return true;
  return written == 0 &&
         std::find(earlierNumbers.begin(), earlierNumbers.end(), callbackNumber) == earlierNumbers.end();
}

// Runs the request's command, or completes it for its callback. A program
// ended for its time limit fails the request with its failure action and
// the result -1, whatever the command makes of the -1. Running out of memory
// fails it (ZEB0050) and sets *outOfMemory: the run then ends as a fatal
// error ends it, with the file's end written first.
TCommandResult runCommand(Trace& trace, TCommand& command, const StringArray& arguments, bool callback,
                          bool* outOfMemory) {
  const int limitEndsBefore = CSynchProcess::timeLimitEnds();
  TCommandResult result;
  try {
    result = callback ? command.onTerminate(arguments) : command.doExecute();
  } catch (const std::bad_alloc& e) {
    *outOfMemory = true;
    logMessage(msg::ZEB0050, e.what());
    trace.setLevel(Trace::levelFatal) << "out of memory while running the request: " << e.what() << "\n";
    result = TCommandResult();
    result.status = statusError;
    result.returnCode = -1;
    return result;
  }
  if (CSynchProcess::timeLimitEnds() != limitEndsBefore && result.status != statusSuccess) {
    trace.setLevel(Trace::levelError) << "a program was ended for its time limit: the request fails\n";
    result.status = statusFailure;
    result.returnCode = -1;
  }
  return result;
}

}  // namespace

int doExecute(TRequestFileName& requestFileName, int firstRun, const StringArray& arguments) {
  return doExecute(requestFileName, firstRun, arguments, &getCommandFromRequest);
}

int doExecute(TRequestFileName& requestFileName, int firstRun, const StringArray& arguments,
              CommandFactory factory) {
  Trace trace("::doExecute");
  bool outOfMemory = false;
  const File requestDirectory(RunState::requestDirectory);
  TRequestFile requestFile(File(requestDirectory, requestFileName.getFileName()), RunState::lockWaitSeconds);
  TRequest request;
  int outcome = outcomeRunning;

  std::vector<int> earlierNumbers;
  if (firstRun == 0) {
    trace << "skipping already processed commands\n";
    requestFile.skipDone(&earlierNumbers);
  }
  bool resuming = firstRun == 0;

  // A failure of the file itself stops the loop wherever it happened.
  while (outcome == outcomeRunning && !requestFile.hasFailed()) {
    TCommand* command = nullptr;
    bool actionDue = false;
    char16_t action = 0;
    bool requestRead = false;

    // Between two requests a stop leaves the rest unrun: "skip", and the file
    // fails. A callback's own request is completed first.
    if (!resuming && runStopped()) {
      trace.setLevel(Trace::levelFatal) << "the run was asked to stop: the remaining requests are skipped\n";
      requestFile.markSkipped(-1);
      outcome = outcomeFailed;
      break;
    }
    trace << "fetching request from database\n";
    if (!requestFile.readRequest(request)) {
      trace.setLevel(Trace::levelWarning) << "failed to read request\n";
      if (requestFile.hasFailed()) break;
      if (resuming) {
        trace.setLevel(Trace::levelFatal) << "cannot retrieve request to match termination procedure\n";
        logMessage(msg::ZEB0021);
        actionDue = true;
        action = u'Q';
      } else if (requestFile.isAtEnd()) {
        trace << "end of request file\n";
        logMessage(msg::ZEB0033);
        outcome = outcomeCompleted;
      } else {
        trace.setLevel(Trace::levelFatal) << "error retrieving next request from request file\n";
        logMessage(msg::ZEB0021);
        actionDue = true;
        action = u'Q';
      }
    } else if (resuming && !belongsToCallback(request, requestFileName.getSequenceNumber(), earlierNumbers)) {
      trace.setLevel(Trace::levelFatal)
          << "the waiting request's number " << request.getSequenceNumber() << " is not the callback's "
          << requestFileName.getSequenceNumber() << ", nothing is changed\n";
      logMessage(msg::ZEB0042, requestFileName.getSequenceNumber(), request.getSequenceNumber());
      outcome = outcomeRefused;
      break;
    } else {
      requestRead = true;
      const String line = request.toLine();
      logMessage(msg::ZEB0022, line.toMultiByte());
      trace << "got request: '" << line << "'\n";
      command = factory(request);
      if (command == nullptr) {
        trace.setLevel(Trace::levelFatal) << "unable to get command from request\n";
        outcome = outcomeFailed;
        break;
      }

      bool synchronous = command->isAsynchronous() == 0;
      TCommandResult result;
      if (!resuming) {
        trace << "request must be executed\n";
        trace << "about to execute command: " << command->getName() << "\n";
        request.setState(stateWait);
        requestFile.writeRequest(request);
        // On the disk before the command runs: after a power cut the file
        // still shows every request that may have run.
        requestFile.commit();
        // A request whose "wait" is not in the file must not run: nothing
        // would show that it may have.
        if (requestFile.hasFailed()) {
          delete command;
          break;
        }
        const DataFileOutcome environment = initializeEnvironment(requestDirectory, requestFileName);
        if (!environment.readFailure.ok()) {
          outcome = stopUnread(trace, requestFile, request, environment);
          delete command;
          break;
        }
        result = runCommand(trace, *command, arguments, false, &outOfMemory);
      } else {
        trace << "calling termination method to complete asynchronous request\n";
        result = runCommand(trace, *command, arguments, true, &outOfMemory);
      }

      if (result.status == statusOptimizedAway) {
        result.status = statusSuccess;
        synchronous = true;
        trace << "command was optimized away, forcing 'success' action\n";
      }
      // The server's name becomes part of the file's name and of the mask
      // the agent's callback searches with: a name that would lead it into
      // another folder or stream, or match other files, leaves nothing for
      // the callback to find safely.
      if (result.status == statusSuccess && !synchronous && !resuming &&
          !TRequestFileName::isServerName(result.serverName)) {
        trace.setLevel(Trace::levelFatal)
            << "the agent's server name '" << result.serverName << "' cannot be part of a file name\n";
        result.status = statusError;
      }
      // A stop ends the request in progress as failed, whatever its own
      // failure action says; a request that its agent took waits for it.
      const bool handedOver = result.status == statusSuccess && !synchronous && !resuming;
      if ((runStopped() && !handedOver) || outOfMemory) result.status = statusError;
      // The agent's callback names the request by its sequence number: an
      // answer without a usable one leaves a request that no callback can
      // complete. The agent may have taken the request, so it failed.
      const bool unmatchable =
          result.status == statusSuccess && !synchronous && !resuming && result.sequenceNumber <= 0;
      if (unmatchable) {
        trace.setLevel(Trace::levelError) << "the agent's answer has no positive decimal sequence number (read as "
                                          << result.sequenceNumber << "), no callback can match the request\n";
        logMessage(msg::ZEB0023);
        actionDue = true;
        action = request.getFailureAction();
      } else {
        switch (result.status) {
          case statusError:
            trace.setLevel(Trace::levelFatal) << "error executing command, forcing 'Quit' action\n";
            logMessage(msg::ZEB0023);
            actionDue = true;
            action = u'Q';
            break;
          case statusSuccess:
            trace << "command executed successfully, returned status is *success*\n";
            if (!synchronous && !resuming) {
              trace << "command is asynchronous, leaving 'wait' status until termination procedure call\n";
              request.setSequenceNumber(result.sequenceNumber);
              requestFile.writeRequest(request);
              outcome = outcomeWaiting;
              requestFileName.setServerName(result.serverName);
              requestFileName.setSequenceNumber(result.sequenceNumber);
              requestFileName.setPhase(command->getName());
            } else {
              trace << "command is synchronous, success action will be processed\n";
              logMessage(msg::ZEB0028);
              actionDue = true;
              action = request.getSuccessAction();
            }
            break;
          case statusFailure:
            trace << "command executed successfully, returned status is *failure*\n";
            logMessage(msg::ZEB0030);
            actionDue = true;
            action = request.getFailureAction();
            break;
          default:
            trace.setLevel(Trace::levelFatal) << "internal error: unexpected result code\n";
            logMessage(msg::ZEB0031);
            actionDue = true;
            action = u'Q';
            break;
        }
      }
    }

    if (actionDue) {
      outcome = performAction(trace, requestFile, request, action, requestRead);
    }
    delete command;
    resuming = false;
  }
  // On the disk before the caller renames the file: after a power cut the
  // agent's number and the final states come back with the new name.
  if (outcome != outcomeRefused && !requestFile.hasFailed()) requestFile.commit();
  if (requestFile.hasFailed()) outcome = brokenRun(trace, requestFile);
  if (outOfMemory && outcome == outcomeFailed) outcome = outcomeAborted;
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << outcome << Trace::endl;
  return outcome;
}
