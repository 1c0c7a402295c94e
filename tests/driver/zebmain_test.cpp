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
#include "driver/trequestfilename.h"
#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/trace.h"
#include "sim/simtest.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"
#include "zebversion.h"

using requestfiles::entries;
using requestfiles::lines;
using requestfiles::request;
using requestfiles::step;

namespace {

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The end of a run once its request file is known, with scripted commands.
class ExecuteRequestFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState::requestDirectory = String(dir.file("requests").c_str());
    RunState::guiInetName = String();
    dataFile = dir.write("requests/temp/job", "[env]\r\n");
    ::setenv("RQDATAFILE", dataFile.c_str(), 1);
    resetEnvironmentInitialization();
  }
  void TearDown() override { ::unsetenv("RQDATAFILE"); }

  int execute(TRequestFileName& name, int firstRun, const StringArray& arguments = StringArray()) {
    Trace trace("::main");
    return executeRequestFile(trace, name, firstRun, arguments, &scriptedFactory);
  }

  std::vector<std::string> messages() const { return requestfiles::messages(traceFiles.log()); }

  TempDir dir;
  TraceFiles traceFiles;
  std::string dataFile;
};

TEST_F(ExecuteRequestFileTest, WaitingFileTakesTheServerAndNumberIntoItsName) {
  dir.write("requests/job#none#0#parsing", lines({request('Q', 'N', "null", "send", "2 42 srv01")}));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(0, execute(name, 1));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#send", "temp"}), entries(dir.file("requests")));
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
    std::filesystem::remove_all(dir.file("requests"));
    const size_t logged = messages().size();
    dataFile = dir.write("requests/temp/job", "[env]\r\n");
    // What saves of the data file that were killed left, and another
    // request's file.
    dir.write("requests/temp/job.4242.tmp", "[env]\r\nWYVPASS = secret\r\n");
    dir.write("requests/temp/job.7.tmp", "[env]\r\n");
    dir.write("requests/temp/job2.7.tmp", "[env]\r\n");
    dir.write("requests/job#none#0#parsing", lines({c.request}));
    TRequestFileName name(String(u"job"));

    EXPECT_EQ(0, execute(name, 1));

    EXPECT_EQ((std::vector<std::string>{c.renamed, "temp"}), entries(dir.file("requests")));
    EXPECT_FALSE(exists(dataFile));
    EXPECT_EQ(std::vector<std::string>{"job2.7.tmp"}, entries(dir.file("requests/temp")));
    const std::vector<std::string> log = messages();
    ASSERT_GE(log.size(), logged + 3);
    EXPECT_EQ(c.report, log[log.size() - 3]);
    EXPECT_EQ("ZEB0014 [I] Renaming request file from '" + dir.file("requests/job#none#0#parsing") + "' to '" +
                  c.renamed + "'",
              log[log.size() - 2]);
    // The GUI has no address here, so its notification ends in this message.
    EXPECT_EQ("ZEB0003", log.back().substr(0, 7));
  }
}

TEST_F(ExecuteRequestFileTest, ResumedFileKeepsTheServerAndNumberWhenItFinishes) {
  dir.write("requests/job#srv01#42#send",
            lines({request('Q', 'N', "wait", "send", "2", "42"), request('Q', 'N', "null", "ls..", "2")}));
  TRequestFileName name(String(u"job#srv01#42#send"));
  StringArray arguments(8);

  EXPECT_EQ(0, execute(name, 0, arguments));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#ready", "temp"}), entries(dir.file("requests")));
  EXPECT_EQ(8, ScriptedCommand::terminationArguments().length());
}

// An inherited empty RQDATAFILE names no file: a termination run that
// executes no further command finds the data file by the request file's
// name, as when the variable is missing.
TEST_F(ExecuteRequestFileTest, EmptyDataFileVariableStillDeletesTheDataFile) {
  ::setenv("RQDATAFILE", "", 1);
  dir.write("requests/job#srv01#42#send", lines({request('Q', 'N', "wait", "send", "2", "42")}));
  TRequestFileName name(String(u"job#srv01#42#send"));
  StringArray arguments(8);

  EXPECT_EQ(0, execute(name, 0, arguments));

  EXPECT_EQ((std::vector<std::string>{"job#srv01#42#ready", "temp"}), entries(dir.file("requests")));
  EXPECT_FALSE(exists(dataFile));
}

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
  void SetUp() override {
    kov = dir.path() + "/kov";
    dir.write("kov/bin/zeb.ini", "[Options]\r\n");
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
    std::vector<std::string> argv = {std::string(ZEB_BINARY_DIR) + "/zeb"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    environment.push_back("KOVPATH=" + kov);
    environment.push_back("RQDATAFILE");
    return simtest::run(argv, environment).status;
  }

  std::string log() const { return TempDir::read(kov + "/bin/zeblog.txt"); }
  std::vector<std::string> messages() const { return requestfiles::messages(log()); }
  std::vector<std::string> ids() const { return requestfiles::messageIds(log()); }
  std::string trace() const { return TempDir::read(kov + "/bin/zebtrace1.txt"); }

  std::string guiRequest(int code) const {
    return "run " + requestfiles::stepProgram() + " " + std::to_string(code) + " " + record;
  }
  std::string expandedRequest(char agent, const std::string& state, int code) const {
    return request('Q', 'N', state, "lrun",
                   requestfiles::stepProgram() + " " + std::to_string(code) + " " + record, "0", agent);
  }

  TempDir dir;
  std::string kov;
  std::string requests;
  std::string record;
};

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
  EXPECT_EQ((std::vector<std::string>{"request.rul", "zeb.ini"}), entries(kov + "/bin"));
}

TEST_F(ZebProgramTest, HelpBesideOtherArgumentsIsAUsageError) {
  // Not taken for an agent's call: the usage goes to standard error and
  // nothing is logged.
  EXPECT_EQ(2, zeb({"--help", "x"}));
  EXPECT_EQ(std::vector<std::string>{}, ids());
}

TEST_F(ZebProgramTest, RunsASubmittedFileToItsEnd) {
  const std::string submitted =
      dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({"; from the GUI", guiRequest(0), guiRequest(0)}));

  EXPECT_EQ(0, zeb({"/REQUEST", submitted}));

  EXPECT_EQ(std::vector<std::string>{"Vjob#none#0#ready"}, entries(requests));
  EXPECT_EQ(lines({"; from the GUI", "; " + guiRequest(0), expandedRequest('V', "done", 0), "; " + guiRequest(0),
                   expandedRequest('V', "done", 0)}),
            TempDir::read(requests + "/Vjob#none#0#ready"));
  EXPECT_EQ("0 -\n0 -\n", TempDir::read(record));

  const std::string expanded = requests + "/Vjob#none#0#parsing";
  const std::string program = requestfiles::stepProgram() + " 0 " + record;
  std::vector<std::string> expected = {
      "ZEB0005 [I] ***** The program is starting *****",
      "ZEB0020 [I] The program has been called to process the request file '" + submitted + "'",
      "ZEB0032 [I] The submitted request file '" + submitted +
          "' was expanded into the file 'Vjob#none#0#parsing'",
      "ZEB0018 [I] The program is about to process the request file '" + expanded + "'",
  };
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
  expected.push_back(
      "ZEB0003 [E] The GUI cannot be notified of a completed request because its address in the "
      "configuration file is incomplete");
  EXPECT_EQ(expected, messages());
}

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
  EXPECT_EQ("ZEB0012", ids()[ids().size() - 3]);
}

TEST_F(ZebProgramTest, FailedExpansionLeavesEverythingInPlace) {
  std::filesystem::remove(kov + "/bin/request.rul");
  const std::string submitted = dir.write("kov/topology/ksp2_srv01/requests/Vjob", lines({guiRequest(0)}));

  EXPECT_EQ(255, zeb({"/REQUEST", submitted}));

  EXPECT_EQ(std::vector<std::string>{"Vjob"}, entries(requests));
  EXPECT_EQ(lines({guiRequest(0)}), TempDir::read(submitted));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
  EXPECT_FALSE(exists(record));
}

TEST_F(ZebProgramTest, WithoutArgumentsOnlyNotifies) {
  EXPECT_EQ(0, zeb({}));

  EXPECT_EQ(std::vector<std::string>{"ZEB0003"}, ids());
  EXPECT_EQ(std::string::npos, trace().find("argc"));
}

TEST_F(ZebProgramTest, RejectedCommandLineEndsTheRun) {
  EXPECT_EQ(255, zeb({"/REQUEST", dir.file("missing")}));

  EXPECT_EQ((std::vector<std::string>{"ZEB0001", "ZEB0004"}), ids());
}

TEST_F(ZebProgramTest, EchoesTheArgumentsWithoutThePassword) {
  zeb({"/U", "someone", "/P", "secret", "x"});

  const std::string text = trace();
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argc = 6\r\n"));
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argv #2 = 'someone'\r\n"));
  EXPECT_NE(std::string::npos, text.find("[V] ::main()  argv #4 = '********'\r\n"));
  EXPECT_EQ(std::string::npos, text.find("secret"));
}

TEST_F(ZebProgramTest, TerminationProcedureNeedsSevenArguments) {
  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "42", "4", "5", "513"}));

  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0009"}), ids());
}

TEST_F(ZebProgramTest, TerminationProcedureRunsNothingWhenTwoFilesWait) {
  const std::string waiting = lines({step('Q', 'N', "wait", 0, record)});
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#send", waiting);
  dir.write("kov/topology/ksp2_srv01/requests/job2#SRV01#42#install", waiting);

  EXPECT_EQ(255, zeb({"SRV01", "$kesp2$", "42", "4", "5", "513", "7"}));

  EXPECT_EQ((std::vector<std::string>{"job1#SRV01#42#send", "job2#SRV01#42#install"}), entries(requests));
  EXPECT_EQ(waiting, TempDir::read(requests + "/job1#SRV01#42#send"));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0008"}), ids());
}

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
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0019", "ZEB0018", "ZEB0022", "ZEB0028", "ZEB0024", "ZEB0022",
                                      "ZEB0034", "ZEB0035", "ZEB0028", "ZEB0024", "ZEB0033", "ZEB0011", "ZEB0014",
                                      "ZEB0003"}),
            ids());
}

TEST_F(ZebProgramTest, TerminationProcedureWithoutAgentSuccessFailsTheFile) {
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({request('Q', 'N', "wait", "inst", "obj", "42", 'K'), step('Q', 'N', "null", 0, record)}));

  EXPECT_EQ(0, zeb({"SRV01", "$kesp2$", "42", "4", "5", "512", "7"}));

  EXPECT_EQ(std::vector<std::string>{"job1#SRV01#42#failed"}, entries(requests));
  EXPECT_EQ(lines({request('Q', 'N', "fail", "inst", "obj", "42", 'K'), step('Q', 'N', "skip", 0, record)}),
            TempDir::read(requests + "/job1#SRV01#42#failed"));
  EXPECT_FALSE(exists(record));
}

TEST_F(ZebProgramTest, ASequenceNumberTooLongForNumreqRemovesIt) {
  dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
            lines({request('Q', 'N', "wait", "inst", "obj", "42", 'K'), step('Q', 'N', "null", 0, record)}));

  EXPECT_EQ(0, zeb({"SRV01", "$kesp2$", "000000042", "4", "5", "513", "7"}, {"NUMREQ=inherited"}));

  EXPECT_EQ(std::vector<std::string>{"job1#SRV01#42#ready"}, entries(requests));
  EXPECT_EQ("0 -\n", TempDir::read(record));
}

}  // namespace
