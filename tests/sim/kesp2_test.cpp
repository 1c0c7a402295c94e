// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simtest.h"
#include "support/tempdir.h"

namespace {

using simtest::records;
using Args = std::vector<std::string>;

// Fixture that runs the simulated tools as child processes, each pointed at dir/state for shared
// simulator state and at dir/terminations, where record_args writes each call it receives.
class Kesp2Test : public ::testing::Test {
 protected:
  std::string state() const { return dir.file("state"); }

  // Extra settings go after the two fixed ones, so a test can add variables such as
  // RECORD_ARGS_EXIT without repeating the state paths.
  Args environment(const Args& extra = {}) const {
    Args changes{"KESP2_SIM_STATE=" + state(), "RECORD_ARGS_FILE=" + dir.file("terminations")};
    changes.insert(changes.end(), extra.begin(), extra.end());
    return changes;
  }

  // The simulator binary is put in front as the program to run, and the caller's arguments follow
  // unchanged.
  simtest::Run tool(const std::string& name, Args args, const Args& env = {}) const {
    args.insert(args.begin(), simtest::simProgram(name));
    return simtest::run(args, environment(env));
  }

  // The tool command form: the remote-execution tool running qdx.exe.
  simtest::Run qdx(const Args& args) const {
    Args full{"E", "qdx.exe"};
    full.insert(full.end(), args.begin(), args.end());
    return tool("qdxrexec.exe", full);
  }

  // A request goes through the remote-execution tool to qdxproxy.exe ADD, in the same way qdx()
  // reaches qdx.exe.
  simtest::Run add(const Args& request) const {
    Args full{"E", "qdxproxy.exe", "ADD"};
    full.insert(full.end(), request.begin(), request.end());
    return tool("qdxrexec.exe", full);
  }

  // simctl is a subcommand of qdxproxy.exe that inspects and drives the simulator's queue, mode
  // and settings.
  simtest::Run simctl(const Args& args) const {
    Args full{"simctl"};
    full.insert(full.end(), args.begin(), args.end());
    return tool("qdxproxy.exe", full);
  }

  // Lists the package in state/packages and then builds it, so later list calls show it in the
  // nine-line catalogued form.
  void catalogue(const std::string& package) const {
    dir.write("state/packages", package + "\n");
    ASSERT_EQ(qdx({"build", package, "fs:x.chf"}).status, 0);
  }

  void mapRecorder() const {
    ASSERT_EQ(simctl({"path"}).status, 0);
    // Maps the procedure ZEB.TERM.PROC.1 to record_args, so completed requests show up in the
    // terminations file.
    dir.write("state/termprocs", "ZEB.TERM.PROC.1=" + simtest::testProgram("record_args") + "\n");
  }

  std::vector<std::vector<std::string>> terminations() const { return records(dir.file("terminations")); }

  TempDir dir;
};

// ZEB's reading of the proxy's answer: the value from index 20, trimmed.
std::string valueAt(const std::string& output, const std::string& prefix) {
  // Returns everything from index 20 of the first line that starts with the prefix and is longer
  // than 20; "<missing>" otherwise, so a comparison fails with a readable value.
  for (const std::string& line : simtest::lines(output)) {
    if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > 20) return line.substr(20);
  }
  return "<missing>";
}

TEST_F(Kesp2Test, RemoteExecutionPassesBackOutputAndExitCode) {
  simtest::Run listed = tool("qdxrexec.exe", {"-h", "host", "E", "qdx.exe", "list", "PKG"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(simtest::lines(listed.out).at(0), "QDX0100I Catalogue listing");

  // Exit code 5 comes back through the tool, and "a b" arrives as a single argument.
  simtest::Run recorded =
      tool("qdxrexec.exe", {"E", simtest::testProgram("record_args"), "a b", "c"}, {"RECORD_ARGS_EXIT=5"});
  EXPECT_EQ(recorded.status, 5);
  EXPECT_EQ(terminations().at(0), (Args{"a b", "c"}));

  simtest::Run missing = tool("qdxrexec.exe", {"E", dir.file("nothing")});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err, "");

  // Before "E" only the tool's own parameters.
  for (const Args& args : {Args{}, Args{"-h", "host"}, Args{"E"}, Args{"-x", "E", "qdx.exe", "list", "PKG"},
                           Args{"host", "E", "qdx.exe", "list", "PKG"}, Args{"-h", "a", "-h", "b", "E", "qdx.exe"},
                           Args{"-u", "E", "qdx.exe", "list", "PKG"}}) {
    // Each argument list breaks the tool's own syntax before or at "E", and each gets usage status
    // 2 with a message.
    simtest::Run r = tool("qdxrexec.exe", args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err, "");
  }

  // calls.log lists invocations in order: the tool with its own parameters first, then the qdx.exe
  // it ran with only the command after "E".
  auto calls = records(dir.file("state/calls.log"));
  EXPECT_EQ(calls.at(0), (Args{"qdxrexec.exe", "-h", "host", "E", "qdx.exe", "list", "PKG"}));
  EXPECT_EQ(calls.at(1), (Args{"qdx.exe", "list", "PKG"}));
}

TEST_F(Kesp2Test, ListingCarriesTheStatusInColumn33OfTheNinthLine) {
  simtest::Run unknown = qdx({"list", "PKG"});
  EXPECT_EQ(unknown.status, 0);
  // An uncatalogued package gives a four-line listing, still with status 0.
  EXPECT_EQ(simtest::lines(unknown.out).size(), 4u);

  catalogue("PKG");
  for (const Args& args : {Args{"list", "PKG"}, Args{"list", "PKG", "-w", "T1"}}) {
    simtest::Run listed = qdx(args);
    EXPECT_EQ(listed.status, 0);
    auto lines = simtest::lines(listed.out);
    ASSERT_EQ(lines.size(), 9u);
    ASSERT_GT(lines[8].size(), 33u);
    // Line index 8, column 33 holds the status letter: 'C' after a build, with or without a -w
    // target, and 'I' once an install has completed.
    EXPECT_EQ(lines[8][33], 'C');
  }
}

TEST_F(Kesp2Test, BuildFindsListedPackagesAndFiles) {
  simtest::Run missing = qdx({"build", "C:\\pkgs\\app.beta.pkg", "fs:app.chf"});
  // A missing package still exits 0; the failure shows only as a message starting with "QVR".
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(simtest::lines(missing.out).at(0).substr(0, 3), "QVR");

  dir.write("state/packages", "APP\n");
  std::string file = dir.write("app.pkg", "package\n");
  // A catalogued name and an existing package file both build, giving one line of output, and are
  // then listed in full.
  for (const Args& args : {Args{"build", "APP", "fs:name", "/s:KSRV01"}, Args{"build", file, "fs:app.chf"}}) {
    simtest::Run built = qdx(args);
    EXPECT_EQ(built.status, 0);
    ASSERT_EQ(simtest::lines(built.out).size(), 1u);
    EXPECT_NE(built.out.substr(0, 3), "QVR");
    EXPECT_EQ(simtest::lines(qdx({"list", args[1]}).out).size(), 9u);
  }
}

TEST_F(Kesp2Test, RejectsWhatZebNeverSends) {
  struct Case {
    std::string program;
    Args args;
  } cases[] = {
      {"qdx.exe", {}},
      {"qdx.exe", {"remove", "PKG"}},
      {"qdx.exe", {"list"}},
      {"qdx.exe", {"list", "A", "B"}},
      {"qdx.exe", {"list", "A", "-x"}},
      {"qdx.exe", {"list", "A", "-w"}},
      {"qdx.exe", {"build", "PKG"}},
      {"qdx.exe", {"build", "PKG", "fs:a", "fs:b"}},
      {"qdx.exe", {"build", "PKG", "OTHER", "fs:a"}},
      {"qdxproxy.exe", {}},
      {"qdxproxy.exe", {"DEL", "install", "PKG"}},
      {"qdxproxy.exe", {"ADD"}},
      {"qdxproxy.exe", {"ADD", "install"}},
      {"qdxproxy.exe", {"ADD", "install", "PKG", "FORCE"}},
      {"qdxproxy.exe", {"ADD", "install", "PKG", "force", "T1", "T2"}},
      {"qdxproxy.exe", {"ADD", "exec"}},
      {"qdxproxy.exe", {"ADD", "send", "PKG"}},
  };
  // Each rejected call exits with 2, writes only to stderr, and queues nothing, as the empty queue
  // afterwards shows.
  for (const Case& c : cases) {
    simtest::Run r = tool(c.program, c.args);
    EXPECT_EQ(r.status, 2) << c.program << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err, "") << c.program << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(simctl({"queue"}).out, "");
}

TEST_F(Kesp2Test, ProxyQueuesAndManualCompletionCallsTheTerminationProcedure) {
  mapRecorder();
  catalogue("PKG");
  const Args requests[] = {
      {"install", "PKG", "force", "T1"},
      {"install", "PKG"},
      {"install", "NOSUCH", "noforce"},
      {"exec", "prog", "a", "b c"},
  };
  // Sequence numbers start at 1 and go up by one per accepted request, and the server is KSRV01
  // each time.
  long expected = 1;
  for (const Args& request : requests) {
    simtest::Run r = add(request);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(valueAt(r.out, "Server:"), "KSRV01");
    EXPECT_EQ(valueAt(r.out, "Sequence number:"), std::to_string(expected++));
  }
  ASSERT_EQ(simtest::lines(simctl({"queue"}).out).size(), 4u);
  // Each bare complete finishes one request in queue order, as calls[0] carrying number 1 shows.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(simctl({"complete"}).status, 0);

  auto calls = terminations();
  ASSERT_EQ(calls.size(), 4u);
  // A termination call carries the server, "$kesp2$", the sequence number, the request kind and
  // three values; the install of NOSUCH differs from the others only in 514 where they have 513.
  EXPECT_EQ(calls[0], (Args{"KSRV01", "$kesp2$", "1", "install", "0", "513", "0"}));
  EXPECT_EQ(calls[2], (Args{"KSRV01", "$kesp2$", "3", "install", "0", "514", "0"}));
  EXPECT_EQ(calls[3], (Args{"KSRV01", "$kesp2$", "4", "exec", "0", "513", "0"}));

  // Installed on the named target and, without one, on this system.
  for (const Args& args : {Args{"list", "PKG", "-w", "T1"}, Args{"list", "PKG"}}) {
    EXPECT_EQ(simtest::lines(qdx(args).out).at(8).at(33), 'I') << ::testing::PrintToString(args);
  }
  // T2 was never named in a request, so it keeps 'C'.
  EXPECT_EQ(simtest::lines(qdx({"list", "PKG", "-w", "T2"}).out).at(8).at(33), 'C');
}

TEST_F(Kesp2Test, ConfiguredTerminationProcedureAndCodes) {
  ASSERT_EQ(simctl({"set", "termproc", "OTHER.PROC"}).status, 0);
  dir.write("state/termprocs", "OTHER.PROC=" + simtest::testProgram("record_args") + "\n");
  dir.write("state/failcodes", "prog=700\n");
  ASSERT_EQ(add({"exec", "prog"}).status, 0);
  ASSERT_EQ(add({"exec", "other"}).status, 0);
  // Completing number 2 first with --code 1 makes it the first termination call, with 1 as its
  // code; the later bare complete finishes number 1, prog, whose code 700 comes from
  // state/failcodes.
  ASSERT_EQ(simctl({"complete", "2", "--code", "1"}).status, 0);
  ASSERT_EQ(simctl({"complete"}).status, 0);
  auto calls = terminations();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].at(2), "2");
  EXPECT_EQ(calls[0].at(5), "1");
  EXPECT_EQ(calls[1].at(2), "1");
  EXPECT_EQ(calls[1].at(5), "700");
}

TEST_F(Kesp2Test, CannedListing) {
  catalogue("PKG");
  // A canned reply is passed out verbatim, even with a ninth line too short to hold column 33.
  dir.write("state/reply/list.out", "1\n2\n3\n4\n5\n6\n7\n8\nshort I\n");
  simtest::Run r = qdx({"list", "PKG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\n2\n3\n4\n5\n6\n7\n8\nshort I\n");
}

TEST_F(Kesp2Test, AutomaticModeCompletesAfterTheSubmitterHasEnded) {
  mapRecorder();
  catalogue("PKG");
  ASSERT_EQ(simctl({"mode", "auto"}).status, 0);
  std::string release = dir.file("release");
  std::string out = dir.file("submitter.out");
  // The helper is given the release path and the ADD command line, and it ends only once the
  // release file is written below.
  pid_t submitter =
      simtest::start({simtest::testProgram("submit_and_wait"), release, simtest::simProgram("qdxrexec.exe"), "E",
                      "qdxproxy.exe", "ADD", "install", "PKG"},
                     out, environment());
  ASSERT_GT(submitter, 0);
  ASSERT_TRUE(
      simtest::eventually([&] { return TempDir::read(out).find("Sequence number:") != std::string::npos; }));
  EXPECT_EQ(simtest::lines(simctl({"queue"}).out).size(), 1u);
  // While the submitter is still running, automatic mode leaves the request queued and calls no
  // termination procedure.
  EXPECT_EQ(terminations().size(), 0u);

  dir.write("release", "");
  EXPECT_EQ(simtest::finish(submitter), 0);
  // Completion comes only after the submitter exits and happens apart from this process, so it is
  // awaited by polling.
  ASSERT_TRUE(simtest::eventually([&] { return terminations().size() == 1; }));
  EXPECT_EQ(terminations()[0], (Args{"KSRV01", "$kesp2$", "1", "install", "0", "513", "0"}));
  ASSERT_TRUE(simtest::eventually([&] { return records(dir.file("state/completions.log")).size() == 1; }));
}

TEST_F(Kesp2Test, RemoteExecutionTakesConfiguredCredentialsAsParameters) {
  ASSERT_EQ(tool("qdxproxy.exe", {"simctl", "set", "user", "admin"}).status, 0);
  ASSERT_EQ(tool("qdxproxy.exe", {"simctl", "set", "password", "s3cret"}).status, 0);
  const Args list{"E", "qdx.exe", "list", "PKG"};
  struct Case {
    Args parameters;
    Args env;
    int status;
  } cases[] = {
      {{"-u", "admin", "-p", "s3cret"}, {}, 0},     {{"-h", "host", "-p", "s3cret", "-u", "admin"}, {}, 0},
      {{}, {"WYVUSER=admin", "WYVPASS=s3cret"}, 3}, {{"-u", "admin"}, {}, 3},
      {{"-u", "admin", "-p", "wrong"}, {}, 3},
  };
  // Credentials count only as -u and -p parameters, in any order and alongside -h; the WYVUSER and
  // WYVPASS variables, a missing password and a wrong one all give status 3.
  for (const Case& c : cases) {
    Args args = c.parameters;
    args.insert(args.end(), list.begin(), list.end());
    simtest::Run r = tool("qdxrexec.exe", args, c.env);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(args) << r.err;
    // The password must not appear in any error text.
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
  }
}

TEST_F(Kesp2Test, LineEndSwitch) {
  // Output ends lines with CRLF by default; after line_end is set to lf, neither qdx nor the proxy
  // writes a carriage return.
  EXPECT_NE(qdx({"list", "PKG"}).out.find("listing\r\n"), std::string::npos);
  ASSERT_EQ(tool("qdxproxy.exe", {"simctl", "set", "line_end", "lf"}).status, 0);
  for (const simtest::Run& r : {qdx({"list", "PKG"}), tool("qdxproxy.exe", {"ADD", "install", "PKG"})}) {
    EXPECT_NE(r.out.find("\n"), std::string::npos);
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  }
}

}  // namespace
