#ifndef AGENTS_KESP2_TCOMMANDKESP2EXEC_H
#define AGENTS_KESP2_TCOMMANDKESP2EXEC_H

#include "commands/tcommand.h"

// "exec": asks the agent to execute argument 0 with every further argument.
// Asynchronous: the agent's termination call completes it.
class TCommandKesp2Exec : public TCommand {
 public:
  TCommandKesp2Exec(const String& parameters, const char* name, int asynchronous)
      : TCommand(parameters, name, asynchronous) {}

  TCommandResult doExecute() override;
  TCommandResult onTerminate(const StringArray& arguments) override;
};

#endif
