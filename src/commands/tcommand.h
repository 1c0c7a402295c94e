// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_TCOMMAND_H
#define COMMANDS_TCOMMAND_H

#include "commands/tcmdline.h"
#include "rado/jarray.h"
#include "rado/jstring.h"

// Outcome of a command, as the execution loop reads it.
enum TCommandStatus {
  statusError = 0,          // could not be carried out; the loop quits
  statusUnset = 1,          // initial value; invalid as a final status
  statusSuccess = 2,        // success action (an asynchronous request waits)
  statusFailure = 3,        // ran, but with a non-success code; failure action
  statusOptimizedAway = 4,  // nothing to do; counts as a synchronous success
};

// What doExecute and onTerminate return.
struct TCommandResult {
  // submitted 0, returnCode -1, statusUnset, sequenceNumber 0, no server.
  TCommandResult();

  // 1 when an asynchronous request was handed to an agent, or when the
  // result comes from the agent's completion.
  int submitted;
  // Exit code of the program that ran, or the agent's completion code; -1
  // when no program ran or it could not be started.
  int returnCode;
  int status;  // a TCommandStatus
  // The agent's sequence number of an asynchronous request; 0 when none.
  int sequenceNumber;
  // The agent server that accepted or completed the request; empty when none.
  String serverName;
};

// A command made from one request line. Synchronous commands are finished
// when doExecute returns; asynchronous ones are handed to an agent and
// finished in a later run through onTerminate.
class TCommand {
 public:
  // Splits parameters into arguments (traced by TCmdLine).
  TCommand(const String& parameters, const char* name, int asynchronous);
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;
  virtual ~TCommand();

  // Runs the command. Never throws: failures are a status and trace lines.
  virtual TCommandResult doExecute() = 0;
  // Completes the command in the termination-procedure run. This version
  // only reports that the command cannot be completed (statusError).
  virtual TCommandResult onTerminate(const StringArray& arguments);

  // The name without everything up to and including its last ".".
  String getName() const;
  int isAsynchronous() const { return asynchronous; }
  const TCmdLine& getCmdLine() const { return cmdLine; }

 private:
  int asynchronous;
  String name;
  TCmdLine cmdLine;
};

// The completion of every asynchronous agent command (their onTerminate).
// arguments is the program's argument list in the termination-procedure run
// (element 0 the program): with more than 6 elements, element 1 is the
// server, 3 the sequence number and 6 the completion code, 513 meaning
// success. Anything else is statusFailure. submitted is 1 either way.
TCommandResult completeAsynchRequest(const StringArray& arguments);

// An agent command handed to the agent asynchronously: the agent's
// termination call completes it with completeAsynchRequest.
class TAsynchAgentCommand : public TCommand {
 public:
  using TCommand::TCommand;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

#endif
