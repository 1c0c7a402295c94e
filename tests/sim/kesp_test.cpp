// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simtest.h"
#include "support/tempdir.h"

namespace {

using simtest::records;
using Args = std::vector<std::string>;

// The value of the first line that begins with the prefix, read from the
// column on and trimmed, as ZEB reads the tool's answers.
std::string valueAt(const std::string& output, const std::string& prefix, size_t column) {
  // Lines come from simtest::lines, so CR LF endings are already gone; only the first line with
  // the prefix counts, and any later line with the same prefix is ignored.
  for (const std::string& line : simtest::lines(output)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    // A line no longer than the column gives an empty value instead of letting substr throw. For
    // example, a 10-character "Target:..." line read at column 23 yields "".
    std::string value = line.size() > column ? line.substr(column) : std::string();
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
  }
  // This marker tells an absent line apart from a line whose value is empty;
  // EmptyTargetNameGivesNoTargetLine depends on that difference.
  return "<missing>";
}

// Each test gets a fresh TempDir, so the simulator's state, its call log and the termination
// records start empty every time.
class KespTest : public ::testing::Test {
 protected:
  std::string state() const { return dir.file("state"); }

  // The arguments are taken by value so that the simulator's path can be put in front of them as
  // argv[0].
  simtest::Run kesp(Args args, const Args& env = {}) const {
    args.insert(args.begin(), simtest::simProgram("kesp"));
    // A bare name such as "WYVPASS" removes that variable from the inherited environment. Because
    // of this, the shell running the tests cannot supply credentials or the lenient marker by
    // accident.
    Args changes{"VARNU_SIM_STATE=" + state(), "RECORD_ARGS_FILE=" + dir.file("terminations"), "WYVUSER",
                 "WYVPASS", "VARNU_SIM_CREDENTIALS"};
    // The caller's entries go last. environmentWith drops every inherited variable named in the
    // changes and then adds each entry that has '=', so "WYVPASS=s3cret" here still sets what the
    // bare "WYVPASS" above removed.
    changes.insert(changes.end(), env.begin(), env.end());
    return simtest::run(args, changes);
  }

  // Runs a call that must succeed and returns its output.
  std::string ok(const Args& args) const {
    // EXPECT rather than ASSERT is used, so a failing call marks the test failed but still returns
    // its output; stderr is shown as the failure message.
    simtest::Run r = kesp(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // The recorder stands in for the termination procedure.
  void mapRecorder() const {
    // The state directory must exist before the termprocs file can be written into it.
    ok({"svr"});  // makes the state
    // This replaces the whole mapping with one entry, pointing ZEB.TERM.PROC.1 at record_args.
    // record_args writes its arguments to the RECORD_ARGS_FILE set in kesp(), where terminations()
    // reads them back.
    dir.write("state/termprocs", "ZEB.TERM.PROC.1=" + simtest::testProgram("record_args") + "\n");
  }

  long submit(const Args& args) const {
    std::string out = ok(args);
    // If the output has no sequence line, valueAt returns "<missing>" and std::stol throws, so the
    // test fails with an exception rather than a wrong number.
    return std::stol(valueAt(out, "Sequence number:", 20));
  }

  // The file is reread on every call, so each call reflects all terminations so far; a file that
  // does not exist yet reads as no records.
  std::vector<std::vector<std::string>> terminations() const { return records(dir.file("terminations")); }

  TempDir dir;
};

// The -m value has the form host, colon, procedure name. Later tests also send ":name" with an
// empty host.
const char* const mTarget = "ZEBHOST:ZEB.TERM.PROC.1";

TEST_F(KespTest, AnswersTheQueriesInTheColumnsZebReads) {
  std::string svr = ok({"svr"});
  std::string first = simtest::lines(svr).at(0);
  // "Connected to server " is exactly 20 characters, which is why the server name starts at column
  // 20.
  ASSERT_EQ(first.compare(0, 20, "Connected to server "), 0);
  // The length size - 21 drops the final period. For "Connected to server VSRV01." (27 characters)
  // this is substr(20, 6), giving "VSRV01".
  EXPECT_EQ(first.substr(20, first.size() - 21), "VSRV01");

  std::string local = ok({"lstg", "-l"});
  EXPECT_EQ(valueAt(local, "Target:", 23), "ZEBHOST");

  std::string server = ok({"lstg", "-l", "VSRV01"});
  EXPECT_EQ(valueAt(server, "Target address:", 23), "vsrv01");
  EXPECT_EQ(valueAt(server, "Domain address:", 23), "vdom");

  // An unknown server name must fail with a non-zero status and a message on stderr.
  simtest::Run unknown = kesp({"lstg", "-l", "NOSUCH"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err, "");
}

TEST_F(KespTest, EmptyTargetNameGivesNoTargetLine) {
  ok({"svr"});
  // The config is overwritten after svr has created the state. An empty target= must remove the
  // Target line entirely, not print it with an empty value.
  dir.write("state/config", "server=S1\ntarget=\n");
  EXPECT_EQ(valueAt(ok({"lstg", "-l"}), "Target:", 23), "<missing>");
}

TEST_F(KespTest, CatalogueFollowsBuildCatalogueAndRemoval) {
  std::string built = ok({"bld", "PKG1"});
  // bld answers with exactly one line.
  EXPECT_EQ(simtest::lines(built).size(), 1u);

  std::string listed = ok({"ls", "PKG1"});
  EXPECT_GE(simtest::lines(listed).size(), 5u);
  EXPECT_EQ(valueAt(listed, "Global file name:", 23), "PKG1");

  std::string entry = ok({"lscm", "PKG1", "-w", "T1"});
  EXPECT_GE(simtest::lines(entry).size(), 5u);
  EXPECT_EQ(valueAt(entry, "Installation status:", 23), "available");

  // After delcm the package is gone: ls fails with status 1 (not the usage status 2) and gives a
  // reason.
  ok({"delcm", "PKG1"});
  simtest::Run gone = kesp({"ls", "PKG1"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err, "");

  // cat accepts extra words after the name.
  ok({"cat", "PKG2", "extra", "words"});
  EXPECT_EQ(valueAt(ok({"ls", "PKG2"}), "Global file name:", 23), "PKG2");
  // After uncat, both a second uncat and a delcm of the same package fail with status 1.
  ok({"uncat", "PKG2", "-d", "-f"});
  EXPECT_EQ(kesp({"uncat", "PKG2"}).status, 1);
  EXPECT_EQ(kesp({"delcm", "PKG2"}).status, 1);
}

TEST_F(KespTest, RejectsWhatZebNeverSends) {
  // Every case must exit with 2, write a message to stderr and write nothing to stdout. Note the
  // addgp case: ten members are rejected, while GroupsBelongToTheRunThatMadeThem shows that nine
  // are accepted.
  const Args cases[] = {
      {},
      {"frobnicate"},
      {"ls"},
      {"ls", "A", "B"},
      {"ls", "A", "-x"},
      {"ls", "A", "-w"},
      {"ls", "A", "-w", "T1", "-w", "T2"},
      {"svr", "extra"},
      {"uncat", "A", "-o"},
      {"inst", "A", "-w", "T1"},
      {"inst", "A", "-w", "T1", "-m", "ZEB.TERM.PROC.1"},
      {"inst", "A", "-m", mTarget},
      {"send", "A", "T1", "T2", "-m", mTarget},
      {"rtrvf", "A", "-y", "f", "-tx", "-m", mTarget, "-z"},
      {"addgp", "G", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
      // The program's arguments go inside -a, never after it.
      {"exec", "prog", "-a", "a b", "c", "-m", mTarget},
  };
  for (const Args& args : cases) {
    simtest::Run r = kesp(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err, "") << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
  }
  // The queue is still empty afterwards, so none of the rejected inst, send, rtrvf or exec calls
  // was queued.
  EXPECT_EQ(ok({"simctl", "queue"}), "");
}

TEST_F(KespTest, CredentialsAreCheckedWhenConfigured) {
  ok({"bld", "PKG1"});
  // From this point the simulator checks credentials against this user and password.
  dir.write("state/config", "server=VSRV01\ntarget=ZEBHOST\nuser=admin\npassword=s3cret\n");
  // The agent's own termination runs carry the credentials in the
  // environment only, and are marked so.
  const std::string lenient = "VARNU_SIM_CREDENTIALS=lenient";
  // env defaults to empty, so most cases run with the credential variables removed.
  struct Case {
    Args args;
    int status;
    Args env = {};
  } cases[] = {
      {{"ls", "PKG1", "-u", "admin", "-p", "s3cret"}, 0},
      // Only the options count, whatever the environment holds.
      {{"ls", "PKG1"}, 3, {"WYVUSER=admin", "WYVPASS=s3cret"}},
      {{"ls", "PKG1", "-u", "admin"}, 3, {"WYVPASS=s3cret"}},
      {{"ls", "PKG1"}, 3},
      {{"ls", "PKG1", "-p", "s3cret"}, 3},
      {{"ls", "PKG1", "-u", "admin"}, 3},
      {{"ls", "PKG1", "-u", "admin", "-p", "wrong"}, 3},
      {{"ls", "PKG1", "-u", "root", "-p", "s3cret"}, 3},
      {{"inst", "PKG1", "-w", "T1", "-m", mTarget}, 3},
      // Asked for without credentials by ZEB, which never sends them there.
      {{"svr"}, 0},
      {{"lstg", "-l"}, 0},
      {{"del", "PKG1"}, 1},
      {{"delf", "/tmp/f"}, 0},
      {{"svr", "-u", "admin", "-p", "s3cret"}, 2},
      {{"del", "PKG1", "-p", "s3cret"}, 2},
      // Sent with them by ZEB on some calls: checked when given.
      {{"lstg", "-l", "VSRV01", "-u", "admin", "-p", "s3cret"}, 0},
      {{"lstg", "-l", "-p", "wrong"}, 3},
      // A termination run: the environment stands in for the options.
      {{"ls", "PKG1"}, 0, {lenient, "WYVUSER=admin", "WYVPASS=s3cret"}},
      {{"ls", "PKG1", "-u", "admin"}, 0, {lenient, "WYVPASS=s3cret"}},
      {{"ls", "PKG1"}, 3, {lenient, "WYVUSER=admin", "WYVPASS=wrong"}},
      {{"ls", "PKG1", "-p", "wrong"}, 3, {lenient, "WYVUSER=admin", "WYVPASS=s3cret"}},
      {{"ls", "PKG1"}, 3, {lenient}},
      {{"svr", "-p", "wrong"}, 3, {lenient}},
  };
  for (const Case& c : cases) {
    simtest::Run r = kesp(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << ::testing::PrintToString(c.env) << r.err;
    // The password must never appear on stderr in any case, whether the call passed or failed.
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
    // A credential failure (status 3) must come with a reason.
    if (c.status == 3) {
      EXPECT_NE(r.err, "");
    }
  }

  // With only a password configured, -p by itself is enough, and leaving it out still gives status
  // 3.
  dir.write("state/config", "server=VSRV01\ntarget=ZEBHOST\npassword=s3cret\n");
  EXPECT_EQ(kesp({"ls", "PKG1", "-p", "s3cret"}).status, 0);
  EXPECT_EQ(kesp({"ls", "PKG1"}).status, 3);
}

TEST_F(KespTest, RecordsEveryCallsArgumentsExactly) {
  kesp({"ls", "name with blanks", "-w", "tab\there"});
  kesp({"bogus", "back\\slash"});
  // Every call is logged, including the "bogus" one that is rejected. Blanks, tabs and backslashes
  // survive because the log escapes them and fields() undoes the escapes.
  auto calls = records(dir.file("state/calls.log"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Args{"kesp", "ls", "name with blanks", "-w", "tab\there"}));
  EXPECT_EQ(calls[1], (Args{"kesp", "bogus", "back\\slash"}));
}

TEST_F(KespTest, QueuesEveryAsynchronousSubCommand) {
  const Args cases[] = {
      {"inst", "PKG1", "-i", "-f", "-w", "T1", "-w", "T2", "-m", mTarget, "-u", "u", "-p", "p"},
      {"send", "PKG1", "T1", "-w", "VSRV01", "-o", "-m", mTarget},
      {"send", "PKG1", "-m", ":ZEB.TERM.PROC.1"},
      {"sendf", "/tmp/file", "T1", "-o", "/dest", "x", "-m", mTarget},
      {"rtrv", "PKG1", "#", "-w", "ZEBHOST", "-m", mTarget},
      {"rtrvf", "/remote/f", "T1", "-y", dir.file("local"), "-tx", "-m", mTarget},
      {"exec", "prog", "-w", "T1", "-a", "a b c", "-m", mTarget},
  };
  // Sequence numbers start at 1 in a fresh state and go up by one for each queued request, across
  // all the different subcommands.
  long expected = 1;
  for (const Args& args : cases) {
    simtest::Run r = kesp(args);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << r.err;
    // Both answers are read at column 20.
    EXPECT_EQ(valueAt(r.out, "Server:", 20), "VSRV01");
    EXPECT_EQ(valueAt(r.out, "Sequence number:", 20), std::to_string(expected));
    ++expected;
  }
  auto queued = simtest::lines(ok({"simctl", "queue"}));
  ASSERT_EQ(queued.size(), 7u);
  // Each queue line holds the sequence number, the subcommand and its first argument, in order of
  // submission.
  EXPECT_EQ(simtest::fields(queued[0]), (Args{"1", "inst", "PKG1"}));
  EXPECT_EQ(simtest::fields(queued[6]), (Args{"7", "exec", "prog"}));
}

TEST_F(KespTest, ManualCompletionCallsTheTerminationProcedure) {
  mapRecorder();
  ok({"bld", "PKG1"});
  long first = submit({"inst", "PKG1", "-w", "T1", "-w", "T2", "-m", mTarget});
  long second = submit({"send", "PKG1", "-m", ":OTHER.PROC"});
  // The mapping is rewritten after both requests are queued but before either one is completed.
  dir.write("state/termprocs", "ZEB.TERM.PROC.1=" + simtest::testProgram("record_args") +
                                   "\nOTHER.PROC=" + simtest::testProgram("record_args") + "\n");

  // With no sequence number, one request is completed: the first one queued. That is why only one
  // termination follows. The extra variables let the test check which of them reach the procedure.
  simtest::Run done = kesp({"simctl", "complete"}, {"WYVPASS=s3cret", "RQDATAFILE=/x", "KEEPME=1",
                                                    "RECORD_ARGS_ENV_FILE=" + dir.file("env")});
  ASSERT_EQ(done.status, 0) << done.err;
  ASSERT_EQ(terminations().size(), 1u);
  // The termination's arguments are: server, originating target, sequence number, subcommand, then
  // "0", "513" and "0".
  EXPECT_EQ(terminations()[0], (Args{"VSRV01", "ZEBHOST", std::to_string(first), "inst", "0", "513", "0"}));
  // Completing the install changes the package's status on the target.
  EXPECT_EQ(valueAt(ok({"lscm", "PKG1", "-w", "T2"}), "Installation status:", 23), "installed");
  // The agent's own environment, without what belongs to the submitting run.
  std::string env = TempDir::read(dir.file("env"));
  EXPECT_NE(env.find("KEEPME=1\n"), std::string::npos);
  EXPECT_EQ(env.find("WYVPASS="), std::string::npos);
  EXPECT_EQ(env.find("RQDATAFILE="), std::string::npos);
  // Its tool calls take the credentials from the environment the run sets.
  EXPECT_NE(env.find("VARNU_SIM_CREDENTIALS=lenient\n"), std::string::npos);

  // An empty target before the colon: the server stands in as originator.
  ASSERT_EQ(kesp({"simctl", "complete", std::to_string(second)}).status, 0);
  // With ":OTHER.PROC" the host before the colon is empty, so VSRV01 fills the second field.
  EXPECT_EQ(terminations()[1], (Args{"VSRV01", "VSRV01", std::to_string(second), "send", "0", "513", "0"}));

  // completions.log gets one record per procedure call; its third field holds the procedure's
  // outcome.
  auto log = records(dir.file("state/completions.log"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0][2], "exit 0");
  EXPECT_EQ(ok({"simctl", "queue"}), "");
  // When nothing is queued, completing fails with status 1 and a message.
  simtest::Run none = kesp({"simctl", "complete"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err, "");
}

// The sixth termination field (index 5) is the completion code.
TEST_F(KespTest, CompletionCodes) {
  mapRecorder();
  ok({"bld", "PKG1"});
  ok({"bld", "BAD"});
  // failcodes gives the code a failed install of that package reports.
  dir.write("state/failcodes", "BAD=1234\n");
  struct Case {
    Args submit;
    Args complete;  // after "simctl complete SEQ"
    std::string code;
  } cases[] = {
      {{"inst", "PKG1", "-w", "T1", "-m", mTarget}, {}, "513"},
      {{"inst", "BAD", "-w", "T1", "-m", mTarget}, {}, "1234"},
      {{"inst", "NOSUCH", "-w", "T1", "-m", mTarget}, {}, "514"},
      {{"exec", "NOSUCH", "-m", mTarget}, {}, "513"},
      {{"inst", "PKG1", "-w", "T1", "-m", mTarget}, {"--code", "999"}, "999"},
  };
  for (const Case& c : cases) {
    long seq = submit(c.submit);
    // Each request is completed by its own sequence number, and back() reads the record that
    // completion just added.
    Args complete{"simctl", "complete", std::to_string(seq)};
    complete.insert(complete.end(), c.complete.begin(), c.complete.end());
    ASSERT_EQ(kesp(complete).status, 0);
    EXPECT_EQ(terminations().back().at(5), c.code) << ::testing::PrintToString(c.submit);
  }
  // A failed install leaves the target as it was.
  EXPECT_EQ(valueAt(ok({"lscm", "BAD", "-w", "T1"}), "Installation status:", 23), "available");
}

TEST_F(KespTest, TerminationProcedureLookup) {
  // The state is created but termprocs is never written, so UNMAPPED has no entry.
  ok({"svr"});
  long seq = submit({"exec", "prog", "-m", "ZEBHOST:UNMAPPED"});
  // Not mapped, and the fallback names a program that does not exist: the
  // request stays queued for another try.
  simtest::Run missing = kesp({"simctl", "complete"}, {"VARNU_SIM_TERMPROC=" + dir.file("nothing")});
  // A fallback naming a program that does not exist fails the completion with status 3.
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err, "");
  // The request is still first in the queue, under the same sequence number.
  EXPECT_EQ(simtest::fields(simtest::lines(ok({"simctl", "queue"})).at(0)).at(0), std::to_string(seq));

  simtest::Run fallback =
      kesp({"simctl", "complete"}, {"VARNU_SIM_TERMPROC=" + simtest::testProgram("record_args")});
  ASSERT_EQ(fallback.status, 0) << fallback.err;
  ASSERT_EQ(terminations().size(), 1u);
  EXPECT_EQ(terminations()[0].at(2), std::to_string(seq));
}

TEST_F(KespTest, GroupsBelongToTheRunThatMadeThem) {
  mapRecorder();
  ok({"bld", "PKG1"});
  // Both calls come from this test process, as the slices of one ZEB run do.
  ok({"addgp", "zebgrp0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"});
  // A second addgp for the same group from the same process adds T10 to it.
  ok({"addgp", "zebgrp0", "T10"});
  // This appends a zebgrp1 record by hand, one that was not made by this process. addgp to that
  // group must then fail with status 1.
  dir.write("state/groups", TempDir::read(dir.file("state/groups")) + "zebgrp1\t0\tX1\n");
  simtest::Run taken = kesp({"addgp", "zebgrp1", "T11"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err, "");

  submit({"inst", "PKG1", "-w", "zebgrp0", "-m", mTarget});
  ASSERT_EQ(kesp({"simctl", "complete"}).status, 0);
  // Installing to the group reaches members from both addgp calls: T1 and T9 from the first, T10
  // from the second.
  for (const char* target : {"T1", "T9", "T10"}) {
    EXPECT_EQ(valueAt(ok({"lscm", "PKG1", "-w", target}), "Installation status:", 23), "installed") << target;
  }
}

TEST_F(KespTest, RetrieveFileWritesTheLocalFile) {
  mapRecorder();
  std::string remote = dir.write("remote.txt", "contents\n");
  submit({"rtrvf", remote, "T1", "-y", dir.file("local.txt"), "-m", mTarget});
  ASSERT_EQ(kesp({"simctl", "complete"}).status, 0);
  // The local copy is written when the request is completed, not when it is submitted.
  EXPECT_EQ(TempDir::read(dir.file("local.txt")), "contents\n");
}

TEST_F(KespTest, CannedReplyReplacesTheAnswer) {
  ok({"svr"});
  // A reply file named after the subcommand replaces its output, and the matching .rc file gives
  // its exit status.
  dir.write("state/reply/ls.out", "one\ntwo\nthree\nGlobal file name: PKG1\n");
  dir.write("state/reply/ls.rc", "0\n");
  simtest::Run ls = kesp({"ls", "PKG1"});
  EXPECT_EQ(ls.status, 0);
  EXPECT_EQ(ls.out, "one\ntwo\nthree\nGlobal file name: PKG1\n");

  // With only an .rc file, inst exits with that status, prints nothing and queues nothing.
  dir.write("state/reply/inst.rc", "7\n");
  simtest::Run inst = kesp({"inst", "PKG1", "-w", "T1", "-m", mTarget});
  EXPECT_EQ(inst.status, 7);
  EXPECT_EQ(inst.out, "");
  EXPECT_EQ(ok({"simctl", "queue"}), "");
  // Malformed calls are rejected before any reply.
  EXPECT_EQ(kesp({"ls"}).status, 2);
}

TEST_F(KespTest, AutomaticModeCompletesAfterTheSubmitterHasEnded) {
  mapRecorder();
  ok({"bld", "PKG1"});
  ok({"simctl", "mode", "auto"});
  std::string release = dir.file("release");
  std::string out = dir.file("submitter.out");
  // submit_and_wait is given the release file's path along with the kesp command line.
  pid_t submitter =
      simtest::start({simtest::testProgram("submit_and_wait"), release, simtest::simProgram("kesp"), "inst",
                      "PKG1", "-w", "T1", "-m", mTarget},
                     out, {"VARNU_SIM_STATE=" + state(), "RECORD_ARGS_FILE=" + dir.file("terminations")});
  // start() returns -1 when the process could not be started.
  ASSERT_GT(submitter, 0);
  // The submitter copies the tool's output only once the pipe is closed:
  // the detached completer does not hold it.
  ASSERT_TRUE(
      simtest::eventually([&] { return TempDir::read(out).find("Sequence number:") != std::string::npos; }));
  // While the submitter lives, the request waits.
  EXPECT_EQ(simtest::lines(ok({"simctl", "queue"})).size(), 1u);
  EXPECT_EQ(terminations().size(), 0u);

  // Creating the release file lets the submitter end; after that, completion may happen at any
  // time, so the checks below poll for up to 30 seconds.
  dir.write("release", "");
  EXPECT_EQ(simtest::finish(submitter), 0);
  ASSERT_TRUE(simtest::eventually([&] { return terminations().size() == 1; }));
  // The sequence number is 1 because this is the first request in a fresh state.
  EXPECT_EQ(terminations()[0], (Args{"VSRV01", "ZEBHOST", "1", "inst", "0", "513", "0"}));
  ASSERT_TRUE(simtest::eventually([&] { return records(dir.file("state/completions.log")).size() == 1; }));
}

// An eager agent calls the termination procedure at once, while the
// submitter still waits for the tool's answer.
TEST_F(KespTest, EagerModeCompletesBeforeTheToolAnswers) {
  mapRecorder();
  ok({"bld", "PKG1"});
  ok({"simctl", "mode", "eager"});
  long sequence = submit({"inst", "PKG1", "-w", "T1", "-m", mTarget});
  // In eager mode the termination is already recorded by the time submit() has read the tool's
  // answer, and the queue is left empty.
  ASSERT_EQ(terminations().size(), 1u) << "called before the tool answered";
  EXPECT_EQ(terminations()[0], (Args{"VSRV01", "ZEBHOST", std::to_string(sequence), "inst", "0", "513", "0"}));
  EXPECT_EQ(ok({"simctl", "queue"}), "");
}

TEST_F(KespTest, DuplicateCallsTheProcedureTwice) {
  mapRecorder();
  ok({"bld", "PKG1"});
  ok({"simctl", "set", "duplicate", "yes"});
  long sequence = submit({"inst", "PKG1", "-w", "T1", "-m", mTarget});
  ASSERT_EQ(kesp({"simctl", "complete"}).status, 0);
  Args call{"VSRV01", "ZEBHOST", std::to_string(sequence), "inst", "0", "513", "0"};
  // With duplicate set, one completion calls the procedure twice with identical arguments and logs
  // two completions.
  EXPECT_EQ(terminations(), (std::vector<Args>{call, call}));
  EXPECT_EQ(records(dir.file("state/completions.log")).size(), 2u);
}

TEST_F(KespTest, LineEndSwitch) {
  // By default lines end in CR LF; the svr line ends with a period, as the column check in the
  // first test assumes.
  EXPECT_NE(ok({"svr"}).find("VSRV01.\r\n"), std::string::npos);
  ok({"simctl", "set", "line_end", "lf"});
  std::string out = ok({"svr"});
  EXPECT_NE(out.find("VSRV01.\n"), std::string::npos);
  // After the switch to lf, no carriage return is left anywhere in the output.
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

}  // namespace
