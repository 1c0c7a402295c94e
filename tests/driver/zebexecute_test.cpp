// SPDX-License-Identifier: Apache-2.0
#include "driver/zebexecute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "driver/requestfiles.h"
#include "driver/scriptedcommand.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/platform_signal.h"
#include "rado/trace.h"
#include "requests/runstop.h"
#include "requests/trequest.h"
#include "requests/trequestfilename.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/readonlyfd.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

using requestfiles::lines;
using requestfiles::request;
using requestfiles::step;

namespace {

// Fixture for the tests here: each test gets its own TempDir for request files and its own
// TraceFiles, whose log the message checks read. Tests run doExecute through run(), which uses the
// scripted command factory.
class ExecuteTest : public ::testing::Test {
 protected:
  // Resets process-wide state that the run reads or writes, so one test's leftovers do not change
  // the next one's result.
  void SetUp() override {
    // The run looks for its request files under RunState::requestDirectory; pointing it at this
    // test's directory lets it find the files that writeRequests puts there. dir is a member,
    // built before SetUp runs, so its path already exists here.
    RunState::requestDirectory = String(dir.path().c_str());
    // ScriptedCommand keeps termination arguments in static storage; emptying them lets
    // ResumedRunCompletesTheWaitingRequestAndGoesOn count only the ones its own run passed.
    ScriptedCommand::terminationArguments() = StringArray();
    // Undoes any environment initialization an earlier test's run did, so each run here starts it
    // afresh.
    resetEnvironmentInitialization();
  }

  // Writes the request file job#none#0#parsing and returns its path.
  std::string writeRequests(const std::string& text, const char* name = "job#none#0#parsing") {
    // Passing another name, such as job#srv01#42#send, sets up the file a resumed run expects; the
    // tests read the returned path back after the run.
    return dir.write(name, text);
  }

  // firstRun 1 is a fresh run, which executes requests whatever state their lines hold; the
  // resumed-run tests pass 0, some of them with the callback's arguments.
  int run(TRequestFileName& name, int firstRun = 1, const StringArray& arguments = StringArray()) {
    return doExecute(name, firstRun, arguments, &scriptedFactory);
  }

  // Keeps only the message numbers of the log, in order, so a sequence can be compared without the
  // texts; messages keeps the whole lines.
  std::vector<std::string> ids() const { return requestfiles::messageIds(traceFiles.log()); }
  std::vector<std::string> messages() const { return requestfiles::messages(traceFiles.log()); }

  TempDir dir;
  TraceFiles traceFiles;
};

// Message sequences of one request, by how it ends.
const std::vector<std::string> ranNext = {"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0028", "ZEB0024"};

// Joins the parts in order: concat({ranNext, {"ZEB0033"}}) gives the five ids of ranNext followed
// by ZEB0033, six in all.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One parameterized case: the request lines written before the run, the outcome doExecute must
// return, the lines the file must hold afterwards, and the message ids the log must hold.
struct LoopCase {
  const char* name;
  std::vector<std::string> before;
  int outcome;
  std::vector<std::string> after;
  std::vector<std::string> messages;
};

// gtest prints a failing parameter with PrintTo; printing only the name keeps NUL bytes and
// 1000-byte lines out of the failure output.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

std::vector<LoopCase> loopCases() {
  const std::string missing = "lrun /nonexistent/zeb-no-such-program";
  // Built from a count because a string literal with an embedded NUL would end at it when turned
  // into std::string.
  const std::string nul(1, '\0');
  // Cut after 1023 bytes, its rest would read as a request of its own.
  std::string tooLong = request('Q', 'N', "null", "ls..", "2 0 ");
  // The padding brings the line to exactly 1023 bytes before the second request starts: if the
  // prefix is 20 bytes, 1003 B bytes follow. A line read then stops just before the appended
  // request, which would parse if it were read on its own.
  tooLong += std::string(1023 - tooLong.size(), 'B') + request('Q', 'N', "null", "ls..", "2");
  // Ids are compared in log order; each after line shows what the run wrote back to that line, and
  // lines the run could not parse are left byte for byte.
  return {
      {"a NUL byte at the start of a line is no end of the file",
       {step('Q', 'N', "null", 0), nul + step('Q', 'N', "null", 0), step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'N', "done", 0), nul + step('Q', 'N', "null", 0), step('Q', 'N', "skip", 0)},
       concat({ranNext, {"ZEB0021", "ZEB0025"}})},
      {"a request line with a NUL byte does not parse",
       {step('Q', 'N', "null", 0), step('Q', 'N', "null", 0) + nul + " 3", step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'N', "done", 0), step('Q', 'N', "null", 0) + nul + " 3", step('Q', 'N', "skip", 0)},
       concat({ranNext, {"ZEB0021", "ZEB0025"}})},
      {"a line longer than a line read is one line that does not parse",
       {request('Q', 'N', "null", "ls..", "2"), tooLong, request('Q', 'N', "null", "ls..", "2")},
       outcomeFailed,
       {request('Q', 'N', "done", "ls..", "2"), tooLong, request('Q', 'N', "skip", "ls..", "2")},
       {"ZEB0022", "ZEB0028", "ZEB0024", "ZEB0021", "ZEB0025"}},
      {"only comments",
       {"; first comment", "", "   ; indented comment"},
       outcomeCompleted,
       {"; first comment", "", "   ; indented comment"},
       {"ZEB0033"}},
      {"every request next",
       {step('Q', 'N', "null", 0), "; between", step('Q', 'N', "null", 0)},
       outcomeCompleted,
       {step('Q', 'N', "done", 0), "; between", step('Q', 'N', "done", 0)},
       concat({ranNext, ranNext, {"ZEB0033"}})},
      {"skip three on the third-last",
       {step('Q', 'N', "null", 0), step('Q', 'N', "null", 0), step('Q', '3', "null", 0), step('Q', 'N', "null", 0),
        step('Q', 'N', "null", 0)},
       outcomeCompleted,
       {step('Q', 'N', "done", 0), step('Q', 'N', "done", 0), step('Q', '3', "done", 0), step('Q', 'N', "skip", 0),
        step('Q', 'N', "skip", 0)},
       concat({ranNext, ranNext, {"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0028", "ZEB0026", "ZEB0033"}})},
      {"quit on the first of five",
       {step('Q', 'N', "null", 3), step('Q', 'N', "null", 0), step('Q', 'N', "done", 0), step('Q', 'N', "wait", 0),
        step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'N', "fail", 3), step('Q', 'N', "skip", 0), step('Q', 'N', "skip", 0), step('Q', 'N', "skip", 0),
        step('Q', 'N', "skip", 0)},
       {"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0030", "ZEB0025"}},
      {"failure action next goes on",
       {step('N', 'Q', "null", 3), step('Q', 'N', "null", 0)},
       outcomeCompleted,
       {step('N', 'Q', "done", 3), step('Q', 'N', "done", 0)},
       concat({{"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0030", "ZEB0024"}, ranNext, {"ZEB0033"}})},
      {"lower-case n is no action",
       {step('Q', 'n', "null", 0), step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'n', "wait", 0), step('Q', 'N', "null", 0)},
       {"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0028", "ZEB0027"}},
      {"a blank is no action",
       {step(' ', 'N', "null", 3), step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step(' ', 'N', "wait", 3), step('Q', 'N', "null", 0)},
       {"ZEB0022", "ZEB0034", "ZEB0035", "ZEB0030", "ZEB0027"}},
      {"unknown command word",
       {step('Q', 'N', "null", 0), request('Q', 'N', "null", "xxxx", "a b"), step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'N', "done", 0), request('Q', 'N', "null", "xxxx", "a b"), step('Q', 'N', "null", 0)},
       concat({ranNext, {"ZEB0022"}})},
      {"program that cannot start",
       {request('N', 'N', "null", "lrun", "/nonexistent/zeb-no-such-program"), step('Q', 'N', "null", 0)},
       outcomeFailed,
       {request('N', 'N', "fail", "lrun", "/nonexistent/zeb-no-such-program"), step('Q', 'N', "skip", 0)},
       {"ZEB0022", "ZEB0034", "ZEB0039", "ZEB0035", "ZEB0023", "ZEB0025"}},
      {"first run executes requests whatever their state",
       {step('Q', 'N', "done", 0), step('Q', 'N', "skip", 0)},
       outcomeCompleted,
       {step('Q', 'N', "done", 0), step('Q', 'N', "done", 0)},
       concat({ranNext, ranNext, {"ZEB0033"}})},
      {"a line that is no request fails the file",
       {step('Q', 'N', "null", 0), "too short", step('Q', 'N', "null", 0)},
       outcomeFailed,
       {step('Q', 'N', "done", 0), "too short", step('Q', 'N', "skip", 0)},
       concat({ranNext, {"ZEB0021", "ZEB0025"}})},
      // Nothing was read into the record yet: its text is just as long as
      // the line, which must still not be overwritten with it.
      {"an unreadable first line is left as it is",
       {"not a request!!", step('Q', 'N', "null", 0)},
       outcomeFailed,
       {"not a request!!", step('Q', 'N', "skip", 0)},
       {"ZEB0021", "ZEB0025"}},
      {"optimized away counts as synchronous success",
       {request('Q', 'N', "null", "send", "4"), request('Q', 'N', "null", "ls..", "4")},
       outcomeCompleted,
       {request('Q', 'N', "done", "send", "4"), request('Q', 'N', "done", "ls..", "4")},
       {"ZEB0022", "ZEB0028", "ZEB0024", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0033"}},
      {"asynchronous failure takes its failure action at once",
       {request('N', 'Q', "null", "send", "3 42 srv01"), request('Q', 'N', "null", "ls..", "2")},
       outcomeCompleted,
       {request('N', 'Q', "done", "send", "3 42 srv01"), request('Q', 'N', "done", "ls..", "2")},
       {"ZEB0022", "ZEB0030", "ZEB0024", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0033"}},
      {"a server name that leads out of the folder fails the request",
       {request('N', 'N', "null", "send", "2 42 ../srv01"), request('Q', 'N', "null", "ls..", "2")},
       outcomeFailed,
       {request('N', 'N', "fail", "send", "2 42 ../srv01"), request('Q', 'N', "skip", "ls..", "2")},
       {"ZEB0022", "ZEB0023", "ZEB0025"}},
      // No callback can name such a request: the agent may have taken it,
      // so it failed, and its own failure action applies.
      {"an answer without a sequence number fails the request, its failure action goes on",
       {request('N', 'Q', "null", "send", "2 0 srv01"), request('Q', 'N', "null", "ls..", "2")},
       outcomeCompleted,
       {request('N', 'Q', "done", "send", "2 0 srv01"), request('Q', 'N', "done", "ls..", "2")},
       {"ZEB0022", "ZEB0023", "ZEB0024", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0033"}},
      {"a negative sequence number fails the request, its failure action quits",
       {request('Q', 'N', "null", "send", "2 -5 srv01"), request('Q', 'N', "null", "ls..", "2")},
       outcomeFailed,
       {request('Q', 'N', "fail", "send", "2 -5 srv01"), request('Q', 'N', "skip", "ls..", "2")},
       {"ZEB0022", "ZEB0023", "ZEB0025"}},
      {"error forces quit",
       {request('N', 'N', "null", "ls..", "0"), request('Q', 'N', "null", "ls..", "2")},
       outcomeFailed,
       {request('N', 'N', "fail", "ls..", "0"), request('Q', 'N', "skip", "ls..", "2")},
       {"ZEB0022", "ZEB0023", "ZEB0025"}},
      {"unset status forces quit",
       {request('N', 'N', "null", "ls..", "1"), request('Q', 'N', "null", "ls..", "2")},
       outcomeFailed,
       {request('N', 'N', "fail", "ls..", "1"), request('Q', 'N', "skip", "ls..", "2")},
       {"ZEB0022", "ZEB0031", "ZEB0025"}},
      {"unknown status forces quit",
       {request('N', 'N', "null", "ls..", "7")},
       outcomeFailed,
       {request('N', 'N', "fail", "ls..", "7")},
       {"ZEB0022", "ZEB0031", "ZEB0025"}},
  };
}

// Runs each LoopCase on the ExecuteTest fixture, so every case starts with the fresh directory and
// trace files that SetUp and the fields provide.
class LoopCaseTest : public ExecuteTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopCaseTest, RunsTheFileToItsOutcome) {
  const LoopCase& c = GetParam();
  const std::string path = writeRequests(lines(c.before));
  // Named with just the job; the run fills in the rest of the name, as the last check shows.
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(c.outcome, run(name));
  EXPECT_EQ(lines(c.after), TempDir::read(path));
  EXPECT_EQ(c.messages, ids());
  // No loop case ends waiting, so the name stays on the parsing file, with none in the server
  // field and 0 as the number.
  EXPECT_EQ(String(u"job#none#0#parsing"), name.getFileName());
}

// Turns each case name into the test's name: gtest accepts only letters, digits and underscores,
// so "only comments" becomes only_comments and "third-last" becomes third_last.
INSTANTIATE_TEST_SUITE_P(Loop, LoopCaseTest, ::testing::ValuesIn(loopCases()),
                         [](const ::testing::TestParamInfo<LoopCase>& tested) {
                           std::string id;
                           for (const char* p = tested.param.name; *p; ++p) {
                             // The cast keeps bytes above 127 from reaching isalnum as negative
                             // values, which it does not accept.
                             id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return id;
                         });

// Checks the full text of each message, which the loop cases compare only by id.
TEST_F(ExecuteTest, WritesTheMessagesOfARequestInFull) {
  // Success action '1' on the first request: the log reports it as 'skip 1', and the second
  // request is written skip without running.
  const std::string path = writeRequests(lines({step('Q', '1', "null", 0), step('Q', 'N', "null", 0)}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeCompleted, run(name));

  // The helper that the step lines run; its path appears in ZEB0034, followed by the code 0 that
  // the step was given.
  const std::string program = requestfiles::stepProgram();
  const std::vector<std::string> expected = {
      "ZEB0022 [I] Now processing the request '" + step('Q', '1', "null", 0) + "'",
      "ZEB0034 [I] Executing external program '" + program + " 0'",
      "ZEB0035 [I] Result of external program execution is 0",
      "ZEB0028 [I] Execution of synchronous command was successful, the associated 'success' "
      "action will be performed",
      "ZEB0026 [I] Request execution terminated, now performing associated action ('skip 1')",
      "ZEB0033 [I] There are no more requests to process (end of request file)",
  };
  EXPECT_EQ(expected, messages());
  EXPECT_EQ(lines({step('Q', '1', "done", 0), step('Q', 'N', "skip", 0)}), TempDir::read(path));
}

// The log must quote the invalid action character itself, here a lower-case n.
TEST_F(ExecuteTest, InvalidActionNamesItsCharacter) {
  writeRequests(lines({step('Q', 'n', "null", 0)}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeFailed, run(name));
  EXPECT_EQ("ZEB0027 [F] The action 'n' associated to the current request is not valid", messages().back());
}

// A synchronous command ("ls..") of the tests that runs out of memory
// ("oom"), or that is stopped while it runs ("stop": this process sends
// itself SIGTERM, which the run's handler records).
class InterruptedCommand : public TCommand {
 public:
  // what_ keeps the parameters that choose the behaviour: "oom" throws, and anything else raises
  // SIGTERM where the platform is not Windows.
  InterruptedCommand(const String& parameters) : TCommand(parameters, "ls", 0), what_(parameters) {}
  TCommandResult doExecute() override {
    // Thrown from inside the command, as an allocation failure during it would be.
    if (what_ == String(u"oom")) throw std::bad_alloc();
#ifndef _WIN32
    ::raise(SIGTERM);
#endif
    // After the signal the command still reports success with return code 0, so a failed request
    // can only come from the recorded stop.
    TCommandResult result;
    result.status = statusSuccess;
    result.returnCode = 0;
    return result;
  }

 private:
  String what_;
};

// Only ls.. requests get the interrupting command; every other request gets the command that
// getCommandFromRequest builds for it.
TCommand* interruptedFactory(const TRequest& request) {
  if (request.getCommand() == TRequest::commandCode(String(u"ls.."))) {
    return new InterruptedCommand(request.getParameters());
  }
  return getCommandFromRequest(request);
}

// A bad_alloc out of a command ends the whole run as aborted, not only the request.
TEST_F(ExecuteTest, RunningOutOfMemoryFailsTheRequestAndAbortsTheRun) {
  const std::string path =
      writeRequests(lines({request('N', 'N', "null", "ls..", "oom"), step('N', 'N', "null", 0)}));
  TRequestFileName name(String(u"job"));

  // Called directly so that interruptedFactory is used in place of the scripted factory that run()
  // passes.
  EXPECT_EQ(outcomeAborted, doExecute(name, 1, StringArray(), &interruptedFactory));
  // Failed whatever its failure action says, the rest skipped.
  EXPECT_EQ(lines({request('N', 'N', "fail", "ls..", "oom"), step('N', 'N', "skip", 0)}), TempDir::read(path));
  // Searched for, rather than taken from a fixed place, because its position in the log is not
  // pinned.
  const std::vector<std::string> all = messages();
  EXPECT_NE(std::find(all.begin(), all.end(), "ZEB0050 [F] The run ran out of memory: std::bad_alloc"), all.end());
}

#ifndef _WIN32
TEST_F(ExecuteTest, AStopFailsTheRequestInProgressAndSkipsTheRest) {
  // Sets the process up as a run would, so the SIGTERM that the command raises is recorded by the
  // run's handler.
  platform::prepareRun();
  const std::string path =
      writeRequests(lines({request('N', 'N', "null", "ls..", "stop"), step('N', 'N', "null", 0)}));
  TRequestFileName name(String(u"job"));

  const int outcome = doExecute(name, 1, StringArray(), &interruptedFactory);
  const std::vector<std::string> found = ids();
  // Comes before the ASSERT_NE below, which returns from the test when it fails; otherwise the
  // recorded stop would remain for the tests that run after this one.
  forgetRunStop();

  EXPECT_EQ(outcomeFailed, outcome);
  EXPECT_EQ(lines({request('N', 'N', "fail", "ls..", "stop"), step('N', 'N', "skip", 0)}), TempDir::read(path));
  const auto stopped = std::find(found.begin(), found.end(), "ZEB0046");
  ASSERT_NE(stopped, found.end());
  // The stop message must come before ZEB0025 in the log.
  EXPECT_LT(stopped - found.begin(), std::find(found.begin(), found.end(), "ZEB0025") - found.begin());
  // ids and messages come from the same log in the same order, so the position found in ids
  // indexes the matching full line.
  EXPECT_EQ("ZEB0046 [F] The run was stopped by SIGTERM",
            messages()[static_cast<size_t>(stopped - found.begin())]);
}
#endif

// The step records in the named file each time it runs, so the record shows whether the command
// ran although its action is invalid.
TEST_F(ExecuteTest, RecordsWaitBeforeTheCommandRuns) {
  const std::string record = dir.file("ran.txt");
  const std::string path = writeRequests(lines({step('Q', 'x', "null", 0, record)}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeFailed, run(name));
  // One record line: the command ran once, before the invalid action 'x' ended the run.
  EXPECT_EQ("0 -\n", TempDir::read(record));
  // The invalid action leaves the state that was written before the run.
  EXPECT_EQ(lines({step('Q', 'x', "wait", 0, record)}), TempDir::read(path));
}

// A send that the agent accepts leaves the run waiting for its callback instead of going on.
TEST_F(ExecuteTest, AsynchronousSuccessLeavesTheRequestWaiting) {
  const std::string path = writeRequests(lines({
      step('Q', 'N', "null", 0),
      request('Q', 'N', "null", "send", "2 42 srv01"),
      step('Q', 'N', "null", 0),
  }));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeWaiting, run(name));

  // The waiting line gains the sequence number 42, which a resumed run matches against its
  // callback; the line after it keeps null for that run.
  EXPECT_EQ(lines({
                step('Q', 'N', "done", 0),
                request('Q', 'N', "wait", "send", "2 42 srv01", "42"),
                step('Q', 'N', "null", 0),
            }),
            TempDir::read(path));
  EXPECT_EQ(concat({ranNext, {"ZEB0022"}}), ids());
  EXPECT_EQ(String(u"srv01"), name.getServerName());
  EXPECT_EQ(42, name.getSequenceNumber());
  EXPECT_EQ(String(u"send"), name.getPhase());
  // The name now follows the waiting request: job, then server srv01, sequence number 42 and phase
  // send.
  EXPECT_EQ(String(u"job#srv01#42#send"), name.getFileName());
}

// The trace must say what the answer lacked; the name keeps the parsing file because no request
// waits.
TEST_F(ExecuteTest, AnswerWithoutSequenceNumberSaysWhatItLacked) {
  writeRequests(lines({request('Q', 'N', "null", "send", "2 0 srv01")}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeFailed, run(name));
  EXPECT_NE(std::string::npos, traceFiles.trace().find(
                                   "[E] ::doExecute()  the agent's answer has no positive decimal sequence number "
                                   "(read as 0), no callback can match the request"));
  EXPECT_EQ(String(u"job#none#0#parsing"), name.getFileName());
}

TEST_F(ExecuteTest, ResumedRunCompletesTheWaitingRequestAndGoesOn) {
  const std::string record = dir.file("ran.txt");
  const std::string path = writeRequests(lines({
                                             step('Q', 'N', "done", 0, record),
                                             "; comment",
                                             request('Q', 'N', "wait", "send", "2", "42"),
                                             step('Q', 'N', "null", 0, record),
                                         }),
                                         "job#srv01#42#send");
  // A resumed run starts from the waiting file's full name, which carries the server, sequence
  // number and phase.
  TRequestFileName name(String(u"job#srv01#42#send"));
  // Eight arguments, as a termination call brings them; the seventh, 513, must reach the waiting
  // command unchanged.
  StringArray arguments(8);
  const char16_t* words[] = {u"zeb", u"srv01", u"orig", u"42", u"a", u"b", u"513", u"c"};
  for (int i = 0; i < 8; ++i) arguments[i] = String(words[i]);

  // firstRun 0 makes the run a resumed one: done lines are not run again, and the run goes on from
  // the waiting line.
  EXPECT_EQ(outcomeCompleted, run(name, 0, arguments));

  ASSERT_EQ(8, ScriptedCommand::terminationArguments().length());
  // ScriptedCommand stored what the waiting request was given, so this checks that the call's
  // arguments were passed through whole.
  EXPECT_EQ(String(u"513"), ScriptedCommand::terminationArguments()[6]);
  // Only the request after the waiting one ran again.
  EXPECT_EQ("0 -\n", TempDir::read(record));
  EXPECT_EQ(lines({
                step('Q', 'N', "done", 0, record),
                "; comment",
                request('Q', 'N', "done", "send", "2", "42"),
                step('Q', 'N', "done", 0, record),
            }),
            TempDir::read(path));
  // The waiting request completes without ZEB0034 or ZEB0035, so no external program runs for it;
  // the step after it then runs as usual.
  EXPECT_EQ(concat({{"ZEB0022", "ZEB0028", "ZEB0024"}, ranNext, {"ZEB0033"}}), ids());
  EXPECT_EQ(String(u"job#srv01#42#send"), name.getFileName());
}

// A callback completes only the request it was made for: the waiting line's
// number is the callback's, or the line holds 0 (the number was never
// written, or did not fit) and no earlier line records the callback's number.
TEST_F(ExecuteTest, ResumedRunCompletesOnlyTheRequestOfItsNumber) {
  // Each case is a file whose second line waits, resumed by a callback for sequence number 41
  // through the name job#srv01#41#install.
  const struct {
    const char* name;
    std::vector<std::string> requests;
    int outcome;
  } cases[] = {
      {"the line holds the callback's number",
       {request('Q', 'N', "done", "send", "2", "40"), request('Q', 'N', "wait", "send", "2", "41")},
       outcomeCompleted},
      {"the line holds 0 and no earlier line has the number",
       {request('Q', 'N', "done", "send", "2", "40"), request('Q', 'N', "wait", "send", "2", "0")},
       outcomeCompleted},
      // Killed after the agent took request 42: a repeated call for 41.
      {"the line holds 0 and an earlier request was completed under the number",
       {request('Q', 'N', "done", "send", "2", "41"), request('Q', 'N', "wait", "send", "2", "0")},
       outcomeRefused},
      {"the line holds another number",
       {request('Q', 'N', "done", "send", "2", "40"), request('Q', 'N', "wait", "send", "2", "42")},
       outcomeRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = lines(c.requests);
    const std::string path = writeRequests(before, "job#srv01#41#install");
    TRequestFileName name(String(u"job#srv01#41#install"));
    // The fixture's log grows across the cases, so the count taken before this run marks where
    // this case's ids begin.
    const size_t logged = ids().size();

    EXPECT_EQ(c.outcome, run(name, 0));

    std::vector<std::string> now = ids();
    now.erase(now.begin(), now.begin() + static_cast<long>(logged));
    // A refused callback changes nothing: the file stays byte for byte, ZEB0042 is the only id
    // logged, and the name is not changed.
    if (c.outcome == outcomeRefused) {
      EXPECT_EQ(before, TempDir::read(path));
      EXPECT_EQ(std::vector<std::string>{"ZEB0042"}, now);
      EXPECT_EQ(String(u"job#srv01#41#install"), name.getFileName());
    } else {
      // A completed run writes the waiting line back with a new state, so the file differs.
      EXPECT_NE(before, TempDir::read(path));
    }
  }
  // Written by the fourth case, whose line waits for 42.
  EXPECT_NE(std::string::npos,
            traceFiles.log().find("ZEB0042 [F] The termination call for sequence number 41 does not match the "
                                  "waiting request's number 42"));
}

// After the waiting request completes, a later send that the agent accepts makes the run wait
// again under the new server and number.
TEST_F(ExecuteTest, ResumedRunMayWaitAgainOnALaterRequest) {
  const std::string path = writeRequests(lines({
                                             request('Q', 'N', "wait", "send", "2", "42"),
                                             request('Q', 'N', "null", "send", "2 43 srv02"),
                                         }),
                                         "job#srv01#42#send");
  TRequestFileName name(String(u"job#srv01#42#send"));

  EXPECT_EQ(outcomeWaiting, run(name, 0));

  EXPECT_EQ(lines({
                request('Q', 'N', "done", "send", "2", "42"),
                request('Q', 'N', "wait", "send", "2 43 srv02", "43"),
            }),
            TempDir::read(path));
  // The name follows the newest waiting request, srv02 and 43, not the callback that resumed the
  // run.
  EXPECT_EQ(String(u"job#srv02#43#send"), name.getFileName());
}

// A callback for a file with no waiting line fails without writing to the file.
TEST_F(ExecuteTest, ResumedRunWithoutWaitingRequestFails) {
  const std::string before = lines({step('Q', 'N', "done", 0), step('Q', 'N', "skip", 0)});
  const std::string path = writeRequests(before, "job#srv01#42#send");
  TRequestFileName name(String(u"job#srv01#42#send"));

  EXPECT_EQ(outcomeFailed, run(name, 0));

  EXPECT_EQ(before, TempDir::read(path));
  EXPECT_EQ((std::vector<std::string>{"ZEB0021", "ZEB0025"}), ids());
}

// An lrun line found waiting under a callback is failed, and the requests after it are skipped.
TEST_F(ExecuteTest, SynchronousCommandCannotBeResumed) {
  const std::string path =
      writeRequests(lines({step('N', 'N', "wait", 0), step('Q', 'N', "null", 0)}), "job#srv01#42#lrun");
  TRequestFileName name(String(u"job#srv01#42#lrun"));

  EXPECT_EQ(outcomeFailed, run(name, 0));

  EXPECT_EQ(lines({step('N', 'N', "fail", 0), step('Q', 'N', "skip", 0)}), TempDir::read(path));
  EXPECT_EQ((std::vector<std::string>{"ZEB0022", "ZEB0023", "ZEB0025"}), ids());
}

#ifndef _WIN32
// The request file's path for SwappingCommand.
std::string& swappedFile() {
  // swappingFactory is a plain function with no state, so the test hands it the file's path
  // through this function-local static.
  static std::string path;
  return path;
}

// A synchronous command that succeeds after it has swapped the request
// file's descriptors for read-only ("ro") or write-only ("wo") ones: the
// next write or read of the file fails.
class SwappingCommand : public ScriptedCommand {
 public:
  // The parameters "2" make the scripted command succeed, as ls.. "2" does in the loop cases.
  explicit SwappingCommand(int flags) : ScriptedCommand(String(u"2"), "ls", 0), flags_(flags) {}
  TCommandResult doExecute() override {
    // Exactly one open descriptor, the run's own on the request file, must be swapped for the case
    // to test anything.
    EXPECT_EQ(replaceOpenDescriptors(swappedFile(), flags_), 1);
    return ScriptedCommand::doExecute();
  }

 private:
  int flags_;
};

// Only the parameters "ro" and "wo" get a swapping command; every other request runs as the
// scripted factory makes it.
TCommand* swappingFactory(const TRequest& request) {
  const std::string parameters = request.getParameters().toMultiByte();
  if (parameters == "ro" || parameters == "wo")
    return new SwappingCommand(parameters == "ro" ? O_RDONLY : O_WRONLY);
  return scriptedFactory(request);
}
#endif

// A request file that cannot be read or written stops the run where the
// failure happened: no failure is taken for the end of the file, nothing
// runs after it, the file is not written any further, and the message log
// says which it was while the trace says why.
TEST_F(ExecuteTest, FailureOfTheRequestFileStopsTheRun) {
  // Skipped on Windows, where neither the swapping command nor the symlink to an unreadable file
  // is built.
  SKIP_ON_WINDOWS("the failing reads and writes come from /proc and swapped descriptors");
#ifndef _WIN32
  struct Case {
    const char* name;
    bool unreadable;  // the request file is a link to one that no read of succeeds
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<std::string> messages;
    std::string traced;
  };
  // Each case's second step names this record file, so it exists only if a request ran after the
  // failure.
  const std::string ran = dir.file("ran.txt");
  const std::string file = dir.file("job#none#0#parsing");
  const Case cases[] = {
      // A link to a file that no read succeeds on: the link is not opened
      // through, so the run stops at the open. (A file whose every read
      // fails is the line reader's and TRequestFile's own test.)
      {"the request file is a link",
       true,
       {},
       {},
       {"ZEB0021"},
       "[F] TRequestFile::fail()  cannot open '" + file +
           "' for reading and writing: Too many levels of symbolic links\r\n"},
      {"a read fails after a request ran",
       false,
       {request('Q', 'N', "null", "ls..", "wo"), step('Q', 'N', "null", 0, ran)},
       {request('Q', 'N', "done", "ls..", "wo"), step('Q', 'N', "null", 0, ran)},
       {"ZEB0022", "ZEB0028", "ZEB0024", "ZEB0021"},
       "[F] TRequestFile::fail()  cannot read '" + file + "': Bad file descriptor\r\n"},
      {"a request's new state cannot be written back",
       false,
       {request('Q', 'N', "null", "ls..", "ro"), step('Q', 'N', "null", 0, ran)},
       {request('Q', 'N', "wait", "ls..", "ro"), step('Q', 'N', "null", 0, ran)},
       {"ZEB0022", "ZEB0028", "ZEB0024", "ZEB0013"},
       "[F] TRequestFile::fail()  cannot write request line back to '" + file + "': Bad file descriptor\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh trace files for each case, so the log and trace that are checked hold this case's
    // lines alone.
    TraceFiles traces;
    // Removes the previous case's file or link, so that the symlink can be created and no old
    // lines remain.
    std::filesystem::remove(file);
    if (c.unreadable) {
      std::filesystem::create_symlink(unreadableFile(), file);
    } else {
      writeRequests(lines(c.before));
    }
    // The swapping command replaces descriptors on this path, so it must name the file that the
    // run opens.
    swappedFile() = file;
    TRequestFileName name(String(u"job"));

    // Each failure of the request file ends the run as broken, not as a failed request.
    EXPECT_EQ(outcomeBroken, doExecute(name, 1, StringArray(), &swappingFactory));

    // The link case has no content to compare, since nothing can be read through the link.
    if (!c.unreadable) {
      EXPECT_EQ(lines(c.after), TempDir::read(file));
    }
    // The step would have created the record file if anything had run after the failure.
    EXPECT_FALSE(std::filesystem::exists(ran)) << "no request runs after the failure";
    EXPECT_EQ(c.messages, requestfiles::messageIds(traces.log()));
    EXPECT_NE(traces.trace().find(c.traced), std::string::npos) << traces.trace();
    EXPECT_EQ(String(u"job#none#0#parsing"), name.getFileName());
  }
#endif
}

}  // namespace
