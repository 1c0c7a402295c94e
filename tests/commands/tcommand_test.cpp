// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tcommand.h"
#include "support/printers.h"
#include "support/tracefiles.h"

namespace {

// Smallest subclass that can be built: doExecute() returns an unset result, and every instance
// gets the fixed line "x y".
class PlainCommand : public TCommand {
 public:
  PlainCommand(const char* commandName, int asynchronousFlag)
      : TCommand(String(u"x y"), commandName, asynchronousFlag) {}
  TCommandResult doExecute() override { return TCommandResult(); }
};

// Copies C strings into a StringArray of the same size.
StringArray argumentList(const std::vector<const char*>& items) {
  StringArray list(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) list[static_cast<int>(i)] = items[i];
  return list;
}

TEST(TCommandTest, NewResultIsUnset) {
  TCommandResult r;
  EXPECT_EQ(r.submitted, 0);
  EXPECT_EQ(r.returnCode, -1);
  EXPECT_EQ(r.status, statusUnset);
  EXPECT_EQ(r.sequenceNumber, 0);
  EXPECT_EQ(r.serverName, String());
}

TEST(TCommandTest, NameAndArguments) {
  const struct {
    const char* name;
    const char16_t* shown;
  } cases[] = {{"ls", u"ls"}, {"a.b", u"b"}, {"x.y.install", u"install"}, {"end.", u""}};
  for (const auto& c : cases) {
    PlainCommand command(c.name, 0);
    EXPECT_EQ(command.getName(), String(c.shown)) << c.name;
  }
  PlainCommand command("ls", 1);
  EXPECT_EQ(command.isAsynchronous(), 1);
  ASSERT_EQ(command.getCmdLine().getArgCount(), 2);
  EXPECT_EQ(command.getCmdLine().getArg(1), String(u"y"));
}

// The base onTerminate() fails whatever the flag; only its message differs, asking for an override
// on an asynchronous command and refusing a synchronous one.
TEST(TCommandTest, BaseTerminationIsAnError) {
  const struct {
    int asynchronous;
    const char* line;
  } cases[] = {
      {1, "[F] TCommand::onTerminate()  Termination procedure must be overridden for command: send\r\n"},
      {0, "[F] TCommand::onTerminate()  Termination procedure called on synchronous command: send\r\n"},
  };
  for (const auto& c : cases) {
    TraceFiles files;
    PlainCommand command("send", c.asynchronous);
    // The seven items have the shape of an agent completion, yet the base result keeps every
    // default but its status.
    TCommandResult r = command.onTerminate(argumentList({"zeb", "srv", "orig", "12", "a", "b", "513"}));
    EXPECT_EQ(r.status, statusError);
    EXPECT_EQ(r.submitted, 0);
    EXPECT_EQ(r.returnCode, -1);
    EXPECT_EQ(r.sequenceNumber, 0);
    EXPECT_EQ(r.serverName, String());
    EXPECT_NE(files.trace().find(c.line), std::string::npos) << files.trace();
  }
}

// Server comes from item 1, sequence number from item 3, return code from item 6; 513 counts as
// success, any other code or fewer than seven items as failure.
TEST(TCommandTest, AgentCompletion) {
  const struct {
    std::vector<const char*> arguments;
    int status;
    int returnCode;
    int sequenceNumber;
    const char16_t* server;
  } cases[] = {
      {{"zeb", "srv01", "orig", "42", "x", "y", "513"}, statusSuccess, 513, 42, u"srv01"},
      {{"zeb", "srv01", "orig", "42", "x", "y", "0513"}, statusSuccess, 513, 42, u"srv01"},
      {{"zeb", "srv01", "orig", "42x", "x", "y", "513a"}, statusSuccess, 513, 42, u"srv01"},
      {{"zeb", "srv01", "orig", "-7", "x", "y", "512", "extra"}, statusFailure, 512, -7, u"srv01"},
      {{"zeb", "srv01", "orig", "n", "x", "y", "done"}, statusFailure, 0, 0, u"srv01"},
      {{"zeb", "srv01", "orig", "42", "x", "513"}, statusFailure, -1, 0, u""},
      {{}, statusFailure, -1, 0, u""},
  };
  for (const auto& c : cases) {
    // Numbers come from leading digits, so "0513" and "513a" give 513 and "n" gives 0; submitted
    // is 1 even with no items.
    TCommandResult r = completeAsynchRequest(argumentList(c.arguments));
    SCOPED_TRACE(c.arguments.size());
    EXPECT_EQ(r.submitted, 1);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.returnCode, c.returnCode);
    EXPECT_EQ(r.sequenceNumber, c.sequenceNumber);
    EXPECT_EQ(r.serverName, String(c.server));
  }
}

}  // namespace
