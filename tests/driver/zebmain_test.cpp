// SPDX-License-Identifier: Apache-2.0
#include "driver/zebmain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/requestfiles.h"
#include "driver/scriptedcommand.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/trace.h"
#include "requests/trequestfilename.h"
#include "sim/simtest.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/scopedstate.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"
#include "zebversion.h"

using requestfiles::entries;
using requestfiles::lines;
using requestfiles::request;
using requestfiles::step;

namespace {

// Uses std::filesystem::exists, which follows links, so a dangling link counts as missing; the
// link cases below depend on this.
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The end of a run once its request file is known, with scripted commands.
class ExecuteRequestFileTest : public ::testing::Test {
 protected:
  // First made, last gone: whatever the program under test sets in the
  // process's environment goes with the test.
  ScopedEnvironment environment_;

  // Points the program's request directory into the temporary tree and clears the GUI address, so
  // every finished run ends in the ZEB0003 notification failure instead of contacting anything.
  // The data file for base "job" is created under requests/temp and exported as RQDATAFILE. The
  // environment reset runs last, so it happens with this test's variable already in place.
  void SetUp() override {
    RunState::requestDirectory = String(dir.file("requests").c_str());
    RunState::guiInetName = String();
    dataFile = dir.write("requests/temp/job", "[env]\r\n");
    ::setenv("RQDATAFILE", dataFile.c_str(), 1);
    resetEnvironmentInitialization();
  }
  // environment_ also restores the environment. Unsetting here keeps RQDATAFILE from reaching
  // anything that runs between TearDown and the fixture's destruction.
  void TearDown() override { ::unsetenv("RQDATAFILE"); }

  // Wraps the entry point with a trace named "::main" and the scripted command factory, so
  // requests run scripted commands and no external programs. Tests pass firstRun 1 with the bare
  // base name for a fresh file, and 0 with the full name plus termination arguments for a resumed
  // one.
  int execute(TRequestFileName& name, int firstRun, const StringArray& arguments = StringArray()) {
    Trace trace("::main");
    return executeRequestFile(trace, name, firstRun, arguments, &scriptedFactory);
  }

  // Reads back the messages the run wrote to the captured trace log, in order. The log accumulates
  // across calls within one test.
  std::vector<std::string> messages() const { return requestfiles::messages(traceFiles.log()); }

  TempDir dir;
  TraceFiles traceFiles;
  std::string dataFile;
};

// The scripted result "2 42 srv01" leaves the request waiting. The file leaves its
// "none#0#parsing" name for one that carries the server, number and state, so a later callback can
// find it.
TEST_F(ExecuteRequestFileTest, WaitingFileTakesTheServerAndNumberIntoItsName) {
  dir.write("requests/job#none#0#parsing", lines({request('Q', 'N', "null", "send", "2 42 srv01")}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(0, execute(name, 1));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#send", "temp"}), entries(dir.file("requests")));
  // The data file stays because the run that resumes the file still needs it.
  EXPECT_TRUE(exists(dataFile));
  const std::string oldPath = dir.file("requests/job#none#0#parsing");
  const std::vector<std::string> expected = {
      "ZEB0018 [I] The program is about to process the request file '" + oldPath + "'",
      "ZEB0022 [I] Now processing the request '" + request('Q', 'N', "null", "send", "2 42 srv01") + "'",
      "ZEB0010 [I] Last operation is asynchronous, the program will now exit and start again when "
      "the request completes",
      "execution temporarily suspended while waiting for asynchronous request to complete",
      "ZEB0014 [I] Renaming request file from '" + oldPath + "' to 'job#srv01#42#send'",
  };
  EXPECT_EQ(expected, messages());
}

// Each case runs one synchronous request to its end. A result of "2" ends the file ready and "3"
// ends it failed, each with its own report message.
TEST_F(ExecuteRequestFileTest, FinishedFileIsRenamedAndItsDataFileDeleted) {
  struct {
    std::string request;
    const char* renamed;
    const char* report;
  } cases[] = {
      {request('Q', 'N', "null", "ls..", "2"), "job#none#0#ready",
       "ZEB0011 [I] Request file has been successfully executed"},
      {request('Q', 'N', "null", "ls..", "3"), "job#none#0#failed", "ZEB0012 [I] Request file execution failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.renamed);
    // Each case starts from an empty requests folder so the previous case's renamed file cannot
    // appear in the listing. The log is kept, so its current length is recorded to check only the
    // new messages.
    std::filesystem::remove_all(dir.file("requests"));
    const size_t logged = messages().size();
    dataFile = dir.write("requests/temp/job", "[env]\r\n");
    // What saves of the data file that were killed left, and another
    // request's file.
    dir.write("requests/temp/job.4242.tmp", "[env]\r\nWYVPASS = secret\r\n");
    // job.7.tmp belongs to this base and must be removed with job.4242.tmp. job2.7.tmp has another
    // base and must survive the cleanup.
    dir.write("requests/temp/job.7.tmp", "[env]\r\n");
    dir.write("requests/temp/job2.7.tmp", "[env]\r\n");
    dir.write("requests/job#none#0#parsing", lines({c.request}));
    TRequestFileName name(String(u"job"));

    EXPECT_EQ(0, execute(name, 1));

    EXPECT_EQ((std::vector<std::string>{c.renamed, "temp"}), entries(dir.file("requests")));
    EXPECT_FALSE(exists(dataFile));
    EXPECT_EQ(std::vector<std::string>{"job2.7.tmp"}, entries(dir.file("requests/temp")));
    const std::vector<std::string> log = messages();
    // Ensures this case added at least the three final messages before the checks index back from
    // the end of the log.
    ASSERT_GE(log.size(), logged + 3);
    EXPECT_EQ(c.report, log[log.size() - 3]);
    EXPECT_EQ("ZEB0014 [I] Renaming request file from '" + dir.file("requests/job#none#0#parsing") + "' to '" +
                  c.renamed + "'",
              log[log.size() - 2]);
    // The GUI has no address here, so its notification ends in this message.
    EXPECT_EQ("ZEB0003", log.back().substr(0, 7));
  }
}

// The file already has its waiting name and is resumed with eight arguments. The waiting request
// completes and the following request returns "2". The file ends ready under the same server and
// number, not under none#0.
TEST_F(ExecuteRequestFileTest, ResumedFileKeepsTheServerAndNumberWhenItFinishes) {
  dir.write("requests/job#srv01#42#send",
            lines({request('Q', 'N', "wait", "send", "2", "42"), request('Q', 'N', "null", "ls..", "2")}));
  TRequestFileName name(String(u"job#srv01#42#send"));
  StringArray arguments(8);

  EXPECT_EQ(0, execute(name, 0, arguments));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#ready", "temp"}), entries(dir.file("requests")));
  // The scripted command saw all eight termination arguments unchanged.
  EXPECT_EQ(8, ScriptedCommand::terminationArguments().length());
}

// An inherited empty RQDATAFILE names no file: a termination run that
// executes no further command finds the data file by the request file's
// name, as when the variable is missing.
TEST_F(ExecuteRequestFileTest, EmptyDataFileVariableStillDeletesTheDataFile) {
  ::setenv("RQDATAFILE", "", 1);
  // The only request is the waiting one, so completing it ends the file. The data file under
  // temp/job must still be found from the request file's base name and deleted.
  dir.write("requests/job#srv01#42#send", lines({request('Q', 'N', "wait", "send", "2", "42")}));
  TRequestFileName name(String(u"job#srv01#42#send"));
  StringArray arguments(8);

  EXPECT_EQ(0, execute(name, 0, arguments));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#ready", "temp"}), entries(dir.file("requests")));
  EXPECT_FALSE(exists(dataFile));
}

// With neither the variable nor the file, cleanup has nothing to delete. The rename and the GUI
// notification must still happen, so ZEB0003 is the last message.
TEST_F(ExecuteRequestFileTest, FinishedFileWithoutDataFileStillNotifies) {
  ::unsetenv("RQDATAFILE");
  std::filesystem::remove(dataFile);
  dir.write("requests/job#none#0#parsing", lines({request('Q', 'N', "null", "ls..", "2")}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(0, execute(name, 1));

  EXPECT_EQ((std::vector<std::string>{"job#none#0#ready", "temp"}), entries(dir.file("requests")));
  EXPECT_EQ("ZEB0003", messages().back().substr(0, 7));
}

// The built program, run in a KOV directory of its own.
class ZebProgramTest : public ::testing::Test {
 protected:
  // First made, last gone: whatever the program under test sets in the
  // process's environment goes with the test.
  ScopedEnvironment environment_;

  // Builds a minimal KOV tree: an Options-only zeb.ini with no GUI address, and a request.rul with
  // two rules. Requests live under topology/ksp2_srv01/requests. The step program writes to
  // ran.txt, whose absence later proves that nothing ran.
  void SetUp() override {
    kov = dir.path() + "/kov";
    dir.write("kov/bin/zeb.ini", "[Options]\r\n");
    // "run P C R" from the GUI expands to an lrun request passing its three words through. "fail
    // P" expands to lrun with result code 3, which ends a file failed.
    dir.write("kov/bin/request.rul",
              "[run]\r\n"
              "X Q N null 0     lrun %0 %1 %2\r\n"
              "[fail]\r\n"
              "X Q N null 0     lrun %0 3\r\n");
    requests = kov + "/topology/ksp2_srv01/requests";
    std::filesystem::create_directories(requests);
    record = dir.file("ran.txt");
  }

  // Runs zeb with the arguments and KOVPATH; returns its exit status.
  int zeb(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) {
    // The program name is the built binary. KOVPATH and a bare RQDATAFILE are appended after the
    // caller's entries. A bare name is the form the help test uses for running without a variable,
    // so the child does not inherit the test process's RQDATAFILE.
    std::vector<std::string> argv = {std::string(ZEB_BINARY_DIR) + "/zeb"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    environment.push_back("KOVPATH=" + kov);
    environment.push_back("RQDATAFILE");
    return simtest::run(argv, environment).status;
  }

  // zeblog.txt holds the numbered messages and zebtrace1.txt the verbose trace. Both are read from
  // kov/bin on each call, so they reflect the latest run.
  std::string log() const { return TempDir::read(kov + "/bin/zeblog.txt"); }
  std::vector<std::string> messages() const { return requestfiles::messages(log()); }
  std::vector<std::string> ids() const { return requestfiles::messageIds(log()); }
  std::string trace() const { return TempDir::read(kov + "/bin/zebtrace1.txt"); }

  // The line as the GUI submits it: the step program, its exit code, and the record file it writes
  // to.
  std::string guiRequest(int code) const {
    return "run " + requestfiles::stepProgram() + " " + std::to_string(code) + " " + record;
  }
  // The expanded lrun request that the [run] rule produces from guiRequest with the same code, in
  // the given state and with the given agent letter. The tests pass 'V' for files whose names
  // begin with V.
  std::string expandedRequest(char agent, const std::string& state, int code) const {
    return request('Q', 'N', state, "lrun",
                   requestfiles::stepProgram() + " " + std::to_string(code) + " " + record, "0", agent);
  }

  TempDir dir;
  std::string kov;
  std::string requests;
  std::string record;
};

// Runs every combination of the two KOVPATH settings and three words. Output must go to stdout
// with status 0 and empty stderr, and the version line must end in CRLF.
TEST_F(ZebProgramTest, HelpAndVersionWorkWithAndWithoutKovpathAndLogNothing) {
  const std::string program = std::string(ZEB_BINARY_DIR) + "/zeb";
  for (const std::string& kovPath : {"KOVPATH=" + kov, std::string("KOVPATH")}) {
    for (const std::string word : {"--help", "/?", "--version"}) {
      SCOPED_TRACE(kovPath + " " + word);
      simtest::Run run = simtest::run({program, word}, {kovPath});
      EXPECT_EQ(0, run.status);
      EXPECT_EQ("", run.err);
      if (word == "--version") {
        EXPECT_EQ("zeb " ZEB_VERSION "\r\n", run.out);
        continue;
      }
      for (const char* part :
           {"Usage:", "\r\n  zeb  ", "/REQUEST file", "zeb server originator number", "/U user", "/P password",
            "/SYNCH", "KOVPATH", "bin/zeb.ini", "man zeb", "zeblog.txt", "TracePath"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
      }
    }
  }
  // bin still holds only the two files SetUp wrote, so neither help nor version created a log or
  // trace there.
  EXPECT_EQ((std::vector<std::string>{"request.rul", "zeb.ini"}), entries(kov + "/bin"));
}

// Status 2 distinguishes a usage error from the 255 of a failed run.
TEST_F(ZebProgramTest, HelpBesideOtherArgumentsIsAUsageError) {
  // Not taken for an agent's call: the usage goes to standard error and
  // nothing is logged.
  EXPECT_EQ(2, zeb({"--help", "x"}));
  EXPECT_EQ(std::vector<std::string>{}, ids());
}

// A submitted file with a comment line and two GUI requests must be expanded, run through both
// steps, and end ready.
TEST_F(ZebProgramTest, RunsASubmittedFileToItsEnd) {
  const std::string submitted =
      dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({"; from the GUI", guiRequest(0), guiRequest(0)}));

  EXPECT_EQ(0, zeb({"/REQUEST", submitted}));

  EXPECT_EQ(std::vector<std::string>{"Vjob#none#0#ready"}, entries(requests));
  // The expanded file keeps the original comment, turns each GUI line into a "; " comment, and
  // places its expansion after it. Both expansions end marked done.
  EXPECT_EQ(lines({"; from the GUI", "; " + guiRequest(0), expandedRequest('V', "done", 0), "; " + guiRequest(0),
                   expandedRequest('V', "done", 0)}),
            TempDir::read(requests + "/Vjob#none#0#ready"));
  // One line per step: exit code 0, and "-" where a callback run would show the sequence number.
  EXPECT_EQ("0 -\n0 -\n", TempDir::read(record));

  // The expanded file appears under the full path in most messages, but only by its name in
  // ZEB0032.
  const std::string expanded = requests + "/Vjob#none#0#parsing";
  const std::string program = requestfiles::stepProgram() + " 0 " + record;
  std::vector<std::string> expected = {
      "ZEB0005 [I] ***** The program is starting *****",
      "ZEB0020 [I] The program has been called to process the request file '" + submitted + "'",
      "ZEB0032 [I] The submitted request file '" + submitted +
          "' was expanded into the file 'Vjob#none#0#parsing'",
      "ZEB0018 [I] The program is about to process the request file '" + expanded + "'",
  };
  // Each of the two requests logs the same five messages, in order.
  for (int i = 0; i < 2; ++i) {
    expected.push_back("ZEB0022 [I] Now processing the request '" + expandedRequest('V', "null", 0) + "'");
    expected.push_back("ZEB0034 [I] Executing external program '" + program + "'");
    expected.push_back("ZEB0035 [I] Result of external program execution is 0");
    expected.push_back(
        "ZEB0028 [I] Execution of synchronous command was successful, the associated 'success' "
        "action will be performed");
    expected.push_back("ZEB0024 [I] Request execution terminated, now performing associated action ('next')");
  }
  expected.push_back("ZEB0033 [I] There are no more requests to process (end of request file)");
  expected.push_back("ZEB0011 [I] Request file has been successfully executed");
  expected.push_back("ZEB0014 [I] Renaming request file from '" + expanded + "' to 'Vjob#none#0#ready'");
  // zeb.ini has no GUI address, so the final notification is an error. The run still exits with 0.
  expected.push_back(
      "ZEB0003 [E] The GUI cannot be notified of a completed request because its address in the "
      "configuration file is incomplete");
  EXPECT_EQ(expected, messages());
}

// The submitted name already carries server b and number 7. Expansion keeps them and replaces only
// the last field with "parsing".
TEST_F(ZebProgramTest, SubmittedNameKeepsItsServerAndNumber) {
  const std::string submitted =
      dir.write("kov/topology/ksp2_srv01/requests/a#b#7#x", lines({"fail " + requestfiles::stepProgram()}));

  // Positional arguments beside /REQUEST are ignored.
  EXPECT_EQ(0, zeb({"one", "/REQUEST", submitted, "two", "three"}));

  EXPECT_EQ(std::vector<std::string>{"a#b#7#failed"}, entries(requests));
  const std::vector<std::string> log = messages();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 "ZEB0032 [I] The submitted request file '" + submitted +
                                     "' was expanded into the file 'a#b#7#parsing'"));
  // The failure report is third from the end, before the rename and the GUI notification.
  EXPECT_EQ("ZEB0012", ids()[ids().size() - 3]);
}

// Without request.rul the GUI line cannot be expanded. The submitted file stays as written, no
// expanded file is left behind, and no step runs.
TEST_F(ZebProgramTest, FailedExpansionLeavesEverythingInPlace) {
  std::filesystem::remove(kov + "/bin/request.rul");
  const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({guiRequest(0)}));

  EXPECT_EQ(255, zeb({"/REQUEST", submitted}));

  EXPECT_EQ(std::vector<std::string>{"Vjob"}, entries(requests));
  EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
  EXPECT_FALSE(exists(record));
}

// With no arguments the run only tries to notify the GUI. The trace also lacks the argument echo
// that other runs write.
TEST_F(ZebProgramTest, WithoutArgumentsOnlyNotifies) {
  EXPECT_EQ(0, zeb({}));

  EXPECT_EQ(std::vector<std::string>{"ZEB0003"}, ids());
  EXPECT_EQ(std::string::npos, trace().find("argc"));
}

// A /REQUEST path that does not exist is rejected before any request is touched.
TEST_F(ZebProgramTest, RejectedCommandLineEndsTheRun) {
  EXPECT_EQ(255, zeb({"/REQUEST", dir.file("missing")}));

  EXPECT_EQ((std::vector<std::string>{"ZEB0001", "ZEB0004"}), ids());
}

// argc counts the program name, so five arguments give 6. The value after /P, at index 4, is
// traced as asterisks and never appears in the trace.
TEST_F(ZebProgramTest, EchoesTheArgumentsWithoutThePassword) {
  zeb({"/U", "someone", "/P", "secret", "x"});

  const std::string text = trace();
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argc = 6\r\n"));
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argv #2 = 'someone'\r\n"));
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argv #4 = '********'\r\n"));
  EXPECT_EQ(std::string::npos, text.find("secret"));
}

// Six arguments in the termination form are one short of the seven needed, so the run stops after
// its start message.
TEST_F(ZebProgramTest, TerminationProcedureNeedsSevenArguments) {
  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "42", "4", "5", "513"}));

  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0009"}), ids());
}

// Both files carry server SRV01 and number 42, so the callback cannot be matched to one file.
// Neither is changed and nothing runs.
TEST_F(ZebProgramTest, TerminationProcedureRunsNothingWhenTwoFilesWait) {
  const std::string waiting = lines({step('Q', 'N', "wait", 0, record)});
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#send", waiting);
  dir.write("kov/topology/ksp2_srv01/requests/job2#SRV01#42#install", waiting);

  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "42", "4", "5", "513", "7"}));

  EXPECT_EQ((std::vector<std::string>{"job1#SRV01#42#send", "job2#SRV01#42#install"}), entries(requests));
  EXPECT_EQ(waiting, TempDir::read(requests + "/job1#SRV01#42#send"));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0008"}), ids());
}

// The file with number 4 is left alone although "4" is also one of the arguments. "0042" still
// matches the file numbered 42. The first step was already done and does not run again.
TEST_F(ZebProgramTest, TerminationProcedureCompletesTheWaitingRequestAndGoesOn) {
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({step('Q', 'N', "done", 0, record), request('Q', 'N', "wait", "inst", "obj", "42", 'K'),
                   step('Q', 'N', "null", 0, record)}));
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#4#install", "");
  const std::string dataFile = dir.write("kov/topology/ksp2_srv01/requests/temp/job1", "[env]\r\n");

  EXPECT_EQ(0, zeb({"SRV01", "$kesp2$", "0042", "4", "5", "513", "7"}));

  EXPECT_EQ((std::vector<std::string>{"job1#SRV01#4#install", "job1#SRV01#42#ready", "temp"}), entries(requests));
  EXPECT_EQ(lines({step('Q', 'N', "done", 0, record), request('Q', 'N', "done", "inst", "obj", "42", 'K'),
                   step('Q', 'N', "done", 0, record)}),
            TempDir::read(requests + "/job1#SRV01#42#ready"));
  // Only the request after the waiting one ran, and it saw the number as typed.
  EXPECT_EQ("0 0042\n", TempDir::read(record));
  EXPECT_FALSE(exists(dataFile));
  // The completed waiting request logs no program execution (ZEB0034/35); only the step after it
  // does.
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0018", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0022",
                                      "ZEB0034", "ZEB0035", "ZEB0028", "ZEB0024", "ZEB0033", "ZEB0011", "ZEB0014",
                                      "ZEB0003"}),
            ids());
}

// Only the sixth argument differs from the successful run: 512 instead of 513. The waiting request
// becomes failed, the step after it is marked skip, and the step program never runs.
TEST_F(ZebProgramTest, TerminationProcedureWithoutAgentSuccessFailsTheFile) {
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({request('Q', 'N', "wait", "inst", "obj", "42", 'K'), step('Q', 'N', "null", 0, record)}));

  EXPECT_EQ(0, zeb({"SRV01", "$kesp2$", "42", "4", "5", "512", "7"}));

  EXPECT_EQ(std::vector<std::string>{"job1#SRV01#42#failed"}, entries(requests));
  EXPECT_EQ(lines({request('Q', 'N', "fail", "inst", "obj", "42", 'K'), step('Q', 'N', "skip", 0, record)}),
            TempDir::read(requests + "/job1#SRV01#42#failed"));
  EXPECT_FALSE(exists(record));
}

// A run killed after the agent took the next request (its number not yet
// written): a repeated call for the completed request changes nothing.
TEST_F(ZebProgramTest, RepeatedCallbackDoesNotCompleteTheNextRequest) {
  // Request 41 is already done and the agent's next request waits with number 0. A second callback
  // for 41 must not be applied to that next request.
  const std::string waiting =
      lines({request('Q', 'N', "done", "inst", "obj", "41", 'K'),
             request('Q', 'N', "wait", "exec", "cmd", "0", 'K'), step('Q', 'N', "null", 0, record)});
  dir.write("kov/topology/ksp2_srv01/requests/Kroll#SRV01#41#install", waiting);
  const std::string dataFile = dir.write("kov/topology/ksp2_srv01/requests/temp/Kroll", "[env]\r\n");

  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "41", "4", "5", "513", "7"}));

  // Exit 255 with ZEB0042 as the last message. The file, its data file and the record are all as
  // before the call.
  EXPECT_EQ((std::vector<std::string>{"Kroll#SRV01#41#install", "temp"}), entries(requests));
  EXPECT_EQ(waiting, TempDir::read(requests + "/Kroll#SRV01#41#install"));
  EXPECT_TRUE(exists(dataFile));
  EXPECT_FALSE(exists(record));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0018", "ZEB0042"}), ids());
}

// A hand-renamed waiting file is neither run nor made again under the name
// its fields rebuild to.
TEST_F(ZebProgramTest, HandRenamedFileIsNotRunUnderAnotherName) {
  // The trailing "#" gives the file a fifth name field. Its four leading fields match the
  // callback, but the file must not be run or recreated without the "#".
  const std::string waiting =
      lines({request('Q', 'N', "wait", "inst", "obj", "7", 'K'), step('Q', 'N', "null", 0, record)});
  dir.write("kov/topology/ksp2_srv01/requests/Kjob#SRV01#7#install#", waiting);
  dir.write("kov/bin/zeb.ini", "[Options]\r\nCallbackWaitSeconds=0\r\n");
  const std::string dataFile = dir.write("kov/topology/ksp2_srv01/requests/temp/Kjob", "[env]\r\n");

  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "7", "4", "5", "513", "7"}));

  // CallbackWaitSeconds is zero in zeb.ini for this run. It ends with ZEB0007 and leaves the file
  // and data file as they were.
  EXPECT_EQ((std::vector<std::string>{"Kjob#SRV01#7#install#", "temp"}), entries(requests));
  EXPECT_EQ(waiting, TempDir::read(requests + "/Kjob#SRV01#7#install#"));
  EXPECT_TRUE(exists(dataFile));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0007"}), ids());
}

// Credentials that cannot be kept in the data file would not reach the
// callbacks: the submission runs nothing and leaves the GUI's file as it
// was, as a refused expansion does.
TEST_F(ZebProgramTest, SubmissionWhoseCredentialsCannotBeSavedRunsNothing) {
  // The base "Vjob" has its data file path taken by something that cannot be saved over. An empty
  // reason means the system's message is accepted as is.
  const std::string dataFile = requests + "/temp/Vjob";
  const struct {
    const char* name;
    bool link;
    const char* reason;  // empty: the system's, whatever it says
  } cases[] = {
      {"a folder in the data file's place", false, ""},
      {"a symbolic link in its place", true, "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case clears the requests folder and the log, so the listing and the message ids cover
    // only this case.
    std::filesystem::remove_all(requests);
    std::filesystem::remove_all(kov + "/bin/zeblog.txt");
    std::filesystem::create_directories(requests + "/temp");
    if (c.link) {
      // The macro skips the test where a symbolic link cannot be made.
      MAKE_LINK_OR_SKIP(dir.file("elsewhere"), dataFile);
    } else {
      std::filesystem::create_directories(dataFile);
    }
    const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({guiRequest(0)}));

    // The submission carries /U and /P, so credentials must be saved to the data file before any
    // request runs.
    EXPECT_EQ(255, zeb({"/U", "bob", "/P", "pb", "/REQUEST", submitted}));

    EXPECT_EQ((std::vector<std::string>{"Vjob", "temp"}), entries(requests));
    EXPECT_EQ(std::vector<std::string>{"Vjob"}, entries(requests + "/temp"));
    EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
    EXPECT_FALSE(exists(record));
    // The link's target was never created, so nothing was written through the link.
    EXPECT_FALSE(exists(dir.file("elsewhere")));
    EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0048"}), ids());
    const std::string prefix = "ZEB0048 [F] The request data file '" + dataFile + "' could not be saved: ";
    ASSERT_EQ(prefix, messages().back().substr(0, prefix.size()));
    // A non-empty reason must match exactly. Otherwise only a non-empty tail after the prefix is
    // required.
    if (*c.reason != 0) {
      EXPECT_EQ(c.reason, messages().back().substr(prefix.size()));
    } else {
      EXPECT_GT(messages().back().size(), prefix.size()) << "the reason is missing";
    }
  }
}

// A termination run that cannot read the data file has lost the
// credentials the submission kept there: the callback's result is written,
// and nothing more runs without them.
TEST_F(ZebProgramTest, TerminationRunThatCannotReadTheDataFileStopsBeforeTheNextRequest) {
  // A waiting request is followed by two steps. The callback arrives with 513, so the waiting
  // request succeeds.
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({request('Q', 'N', "wait", "inst", "obj", "42", 'K'), step('Q', 'N', "null", 0, record),
                   step('Q', 'N', "null", 0, record)}));
  // A folder is found, and cannot be read as a file.
  const std::string dataFile = requests + "/temp/job1";
  // A folder stands where the data file should be, so the run finds it but cannot read it as a
  // file.
  std::filesystem::create_directories(dataFile);

  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "42", "4", "5", "513", "7"}));

  // The callback's result is written as done, both following steps become skip, and the file ends
  // failed. The folder in the data file's place is removed.
  EXPECT_EQ((std::vector<std::string>{"job1#SRV01#42#failed", "temp"}), entries(requests));
  EXPECT_EQ(lines({request('Q', 'N', "done", "inst", "obj", "42", 'K'), step('Q', 'N', "skip", 0, record),
                   step('Q', 'N', "skip", 0, record)}),
            TempDir::read(requests + "/job1#SRV01#42#failed"));
  EXPECT_FALSE(exists(record));
  EXPECT_FALSE(exists(dataFile));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0018", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0022",
                                      "ZEB0049", "ZEB0012", "ZEB0014", "ZEB0003"}),
            ids());
  const std::string prefix = "ZEB0049 [F] The request data file '" + dataFile + "' could not be read: ";
  const std::vector<std::string> log = messages();
  // ZEB0049 is the eighth message, right after the second ZEB0022, so it is found at index 7.
  ASSERT_EQ(prefix, log[7].substr(0, prefix.size()));
  EXPECT_GT(log[7].size(), prefix.size()) << "the reason is missing";
}

// Files of one base share the data file: a second submission of a base
// whose file waits for its agent would hand its credentials to that file.
TEST_F(ZebProgramTest, SubmissionOfABaseThatWaitsIsRefused) {
  const std::string waiting = lines({request('Q', 'N', "wait", "inst", "obj", "41", 'K')});
  // The waiting file's base "Vroll" matches the new submission, and both would share temp/Vroll.
  dir.write("kov/topology/ksp2_srv01/requests/Vroll#VSRV01#41#install", waiting);
  const std::string dataFile =
      dir.write("kov/topology/ksp2_srv01/requests/temp/Vroll", "[env]\r\nWYVUSER=alice\r\n");
  const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vroll", lines({guiRequest(0)}));

  EXPECT_EQ(255, zeb({"/U", "bob", "/P", "pb", "/REQUEST", submitted}));

  EXPECT_EQ((std::vector<std::string>{"Vroll", "Vroll#VSRV01#41#install", "temp"}), entries(requests));
  EXPECT_EQ(waiting, TempDir::read(requests + "/Vroll#VSRV01#41#install"));
  // The data file still holds the waiting file's user; the submission's /U value was not written.
  EXPECT_EQ("[env]\r\nWYVUSER=alice\r\n", TempDir::read(dataFile));
  EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
  EXPECT_FALSE(exists(record));
  // The refusal names the waiting file by its full path.
  EXPECT_EQ("ZEB0041 [F] The request file '" + requests +
                "/Vroll#VSRV01#41#install' has not finished: a request of the same name cannot be submitted",
            messages().back());
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0041"}), ids());
}

// What a run killed while it ran its file left under the expanded name.
TEST_F(ZebProgramTest, LeftoverOfAKilledRunIsKeptWhenItRecordsARun) {
  // ranSome has a finished request and ranNothing has none. Only a leftover that records a run is
  // worth keeping.
  const std::string ranSome = lines({expandedRequest('V', "done", 0), expandedRequest('V', "wait", 0)});
  const std::string ranNothing = lines({expandedRequest('V', "null", 0), expandedRequest('V', "null", 0)});
  // Each case lists the leftover's contents, whether the failed name is already taken, the
  // expected status, the expected folder listing, and the id of the message about the leftover.
  const struct {
    const char* name;
    std::string leftover;
    bool failedTaken;
    int status;
    std::vector<std::string> after;
    const char* kept;  // the message about the leftover, or null
  } cases[] = {
      {"a run that got as far as a request",
       ranSome,
       false,
       0,
       {"Vjob#none#0#failed", "Vjob#none#0#ready"},
       "ZEB0045"},
      {"killed during its expansion", ranNothing, false, 0, {"Vjob#none#0#ready"}, nullptr},
      {"an empty file", "", false, 0, {"Vjob#none#0#ready"}, nullptr},
      {"the failed name is taken",
       ranSome,
       true,
       255,
       {"Vjob", "Vjob#none#0#failed", "Vjob#none#0#parsing"},
       "ZEB0041"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(requests);
    std::filesystem::remove(kov + "/bin/zeblog.txt");
    std::filesystem::remove(record);
    // The leftover sits under the name the new submission expands to, so it must be dealt with
    // before expansion.
    const std::string leftover = dir.write("kov/topology/ksp2_srv01/requests/Vjob#none#0#parsing", c.leftover);
    if (c.failedTaken) dir.write("kov/topology/ksp2_srv01/requests/Vjob#none#0#failed", "older");
    const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({guiRequest(0)}));

    EXPECT_EQ(c.status, zeb({"/REQUEST", submitted}));

    EXPECT_EQ(c.after, entries(requests));
    const std::vector<std::string> found = ids();
    // Without a recorded run the leftover is replaced silently and no ZEB0045 appears.
    if (c.kept == nullptr) {
      EXPECT_EQ(found.end(), std::find(found.begin(), found.end(), "ZEB0045"));
      continue;
    }
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), c.kept));
    // When "failed" is taken, the leftover cannot be moved aside, so the submission is refused
    // with ZEB0041. The leftover and the older failed file keep their contents.
    if (c.failedTaken) {
      EXPECT_EQ(c.leftover, TempDir::read(leftover));
      EXPECT_EQ("older", TempDir::read(requests + "/Vjob#none#0#failed"));
    } else {
      // Otherwise the leftover is moved to the failed name unchanged, and the new run ends ready.
      EXPECT_EQ(c.leftover, TempDir::read(requests + "/Vjob#none#0#failed"));
      const std::vector<std::string> log = messages();
      EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                     "ZEB0045 [W] The unfinished request file '" + leftover +
                                         "' of an earlier run was kept as 'Vjob#none#0#failed'"));
    }
  }
}

// Names a submission refuses before it writes anything.
TEST_F(ZebProgramTest, SubmissionRefusesNamesItCannotOwn) {
  const std::string outside = dir.write("outside.txt", "keep me");
  // Each case gives a submitted name, and for the link cases a target for a link placed under the
  // expanded name. Every case must end in ZEB0006 without writing.
  const struct {
    const char* name;
    const char* submittedName;
    std::string linkTo;  // the expanded name is a link to this, or nothing
    const char* failure;
  } cases[] = {
      // Without a base the data file would be the folder "temp" itself.
      {"a name of separators only", "#", "", "ZEB0006"},
      {"a name of separators only", "##", "", "ZEB0006"},
      {"a link under the expanded name", "Vjob", outside, "ZEB0006"},
      {"a dangling link under the expanded name", "Vjob", dir.file("nowhere.txt"), "ZEB0006"},
      // Windows drops trailing dots and blanks: "Vjob." would be "Vjob".
      {"a base that ends with a dot", "Vjob.", "", "ZEB0006"},
      {"a base that ends with a blank", "Vjob ", "", "ZEB0006"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.submittedName);
    std::filesystem::remove_all(requests);
    std::filesystem::remove(kov + "/bin/zeblog.txt");
    // A file in temp that must survive shows that the refused submission did not remove or replace
    // the temp folder.
    dir.write("kov/topology/ksp2_srv01/requests/temp/x", "[env]\r\n");
    const std::string submitted =
        dir.write(std::string("kov/topology/ksp2_srv01/requests/") + c.submittedName, lines({guiRequest(0)}));
    // The link sits at Vjob#none#0#parsing, the name the submission of Vjob would expand to.
    if (!c.linkTo.empty()) std::filesystem::create_symlink(c.linkTo, requests + "/Vjob#none#0#parsing");

    EXPECT_EQ(255, zeb({"/REQUEST", submitted}));

    EXPECT_EQ(c.failure, ids().back());
    EXPECT_TRUE(exists(requests + "/temp/x"));
    EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
    // The link's target keeps its text, and a dangling link's target is not created.
    EXPECT_EQ("keep me", TempDir::read(outside));
    EXPECT_FALSE(exists(dir.file("nowhere.txt")));
    EXPECT_FALSE(exists(record));
  }
}

// A lock error other than a busy lock stops a submission as it stops a
// termination run.
TEST_F(ZebProgramTest, SubmissionThatCannotLockStops) {
  // A folder under the expanded name makes locking fail with an error other than a busy lock. "Is
  // a directory" is the system's text for that error.
  std::filesystem::create_directories(requests + "/Vjob#none#0#parsing");
  const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({guiRequest(0)}));

  EXPECT_EQ(255, zeb({"/REQUEST", submitted}));

  // The lock failure is the last message, and the submitted file is not consumed.
  EXPECT_EQ("ZEB0043 [F] The request file could not be locked: Is a directory", messages().back());
  EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
  EXPECT_FALSE(exists(record));
}

TEST_F(ZebProgramTest, ASequenceNumberTooLongForNumreqRemovesIt) {
  // The file is numbered 42, and the callback passes 42 padded with zeros to nine digits.
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({request('Q', 'N', "wait", "inst", "obj", "42", 'K'), step('Q', 'N', "null", 0, record)}));

  // NUMREQ=inherited is set in the child's environment to check whether it reaches the step.
  EXPECT_EQ(0, zeb({"SRV01", "$kesp2$", "000000042", "4", "5", "513", "7"}, {"NUMREQ=inherited"}));

  EXPECT_EQ(std::vector<std::string>{"job1#SRV01#42#ready"}, entries(requests));
  // The number still matched, so the file ended ready. The record's "-" is what a run without a
  // number writes, not the inherited value or the padded number.
  EXPECT_EQ("0 -\n", TempDir::read(record));
}

}  // namespace
