// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/zebenvironment.h"
#include "driver/zebrunstate.h"
#include "rado/jfile.h"
#include "rado/trace.h"
#include "requests/trequestfilename.h"
#include "support/portable.h"
#include "support/tempdir.h"

namespace {

// Each test starts without the variables a run touches, with a fresh initialization and a trace
// file in its own temporary folder. TearDown clears them again so later tests in the process do
// not inherit them.
class EnvironmentTest : public ::testing::Test {
 protected:
  // The reset is needed because a second initializeEnvironment call without one is skipped, as
  // DefaultsForTheAgentsToolsAndOnlyOnce shows.
  void SetUp() override {
    for (const char* v : variablesOfARun) portable::unsetEnv(v);
    resetEnvironmentInitialization();
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
    // DefaultsForTheAgentsToolsAndOnlyOnce expects the KOVTOOLS default to lie under this folder.
    RunState::kovDirectory = String((dir_.file("kov") + portable::separator).c_str());
  }
  void TearDown() override {
    for (const char* v : variablesOfARun) portable::unsetEnv(v);
    resetEnvironmentInitialization();
    Trace::setTracePath(String(""));
  }
  // The request file name "job1#..." makes the tests expect the data file at requests/temp/job1.
  DataFileOutcome run(const char* name = "job1#none#0#parsing") {
    File directory(String(dir_.file("requests").c_str()));
    return initializeEnvironment(directory, TRequestFileName(String(name)));
  }
  std::string trace() const { return TempDir::read(dir_.file("trace.txt")); }
  std::string dataFile() const { return dir_.file("requests/temp/job1"); }

  // X stands for an ordinary entry a data file may set. Unsetting all of these keeps values from
  // the shell or an earlier test out of the checks.
  static constexpr const char* variablesOfARun[] = {"WYVUSER",  "WYVPASS",  "RQDATAFILE",
                                                    "KESPBASE", "KOVTOOLS", "X"};
  TempDir dir_;
};

// The data file's entries win over the inherited WYVUSER "b", and spaces around "=" are dropped
// ("WYVUSER = a" gives "a"). The file already holds both credentials, so nothing is added and the
// password appears masked in the trace.
TEST_F(EnvironmentTest, DataFileEntriesReachTheEnvironmentAndOverrideOptions) {
  dir_.write("requests/temp/job1", "[env]\r\nWYVUSER = a\r\nX=1\r\nWYVPASS=secret\r\n");
  portable::setEnv("WYVUSER", "b");
  run();
  EXPECT_STREQ(getenv("WYVUSER"), "a");
  EXPECT_STREQ(getenv("X"), "1");
  EXPECT_STREQ(getenv("RQDATAFILE"), dataFile().c_str());
  // Nothing to add: the file keeps its bytes.
  EXPECT_EQ(TempDir::read(dataFile()), "[env]\r\nWYVUSER = a\r\nX=1\r\nWYVPASS=secret\r\n");
  std::string t = trace();
  EXPECT_NE(t.find("adding request data file entry 'WYVPASS=********' to local environment"), std::string::npos);
  EXPECT_EQ(t.find("secret"), std::string::npos);
}

// Only another job's data file exists. With both credentials set, one is made for job1 with an
// [env] section ending in an empty line, readable only by its owner, and RQDATAFILE names it. The
// password "p w" keeps its space and never reaches the trace.
TEST_F(EnvironmentTest, CredentialsAreRecordedInANewPrivateDataFile) {
  dir_.write("requests/temp/other", "");
  portable::setEnv("WYVUSER", "u1");
  portable::setEnv("WYVPASS", "p w");
  run();
  EXPECT_EQ(TempDir::read(dataFile()), "[env]\r\nWYVUSER = u1\r\nWYVPASS = p w\r\n\r\n");
  EXPECT_TRUE(portable::onlyTheOwnerMayOpen(dataFile()));
  // The new file is deleted with the request file, so it is published too.
  EXPECT_STREQ(getenv("RQDATAFILE"), dataFile().c_str());
  EXPECT_EQ(trace().find("p w"), std::string::npos);
}

// A data file that others can read is made owner-only before the password
// goes into it, whatever its mode was.
TEST_F(EnvironmentTest, PasswordGoesOnlyIntoAnOwnerOnlyFile) {
  // The test is skipped where the system has no file modes. Each mode, including an already
  // private 0600, ends as 0600, and the existing "X=1" is rewritten as "X = 1" before the appended
  // credentials.
  if (!portable::hasFileModes) GTEST_SKIP() << "no file modes";
  for (int mode : {0644, 0666, 0640, 0604, 0600}) {
    SCOPED_TRACE(mode);
    resetEnvironmentInitialization();
    dir_.write("requests/temp/job1", "[env]\r\nX=1\r\n");
    ASSERT_EQ(portable::setFileMode(dataFile(), mode), 0);
    portable::setEnv("WYVUSER", "b");
    portable::setEnv("WYVPASS", "pw");
    run();
    EXPECT_EQ(TempDir::read(dataFile()), "[env]\r\nX = 1\r\nWYVUSER = b\r\nWYVPASS = pw\r\n\r\n");
    EXPECT_EQ(portable::fileMode(dataFile()), 0600);
  }
}

// A data file that is a symbolic link is never written: the credentials are
// not stored, and the run goes on.
TEST_F(EnvironmentTest, DataFileThatIsALinkIsNotWritten) {
  // The test runs once with a link to an existing file and once with a dangling link. The link and
  // its target stay unchanged, no target is created, and the error is traced.
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling);
    resetEnvironmentInitialization();
    std::filesystem::remove_all(dir_.file("requests"));
    std::filesystem::remove(dir_.file("elsewhere"));
    if (!dangling) dir_.write("elsewhere", "[env]\r\nX=1\r\n");
    std::filesystem::create_directories(dir_.file("requests/temp"));
    MAKE_LINK_OR_SKIP(dir_.file("elsewhere"), dataFile());
    portable::setEnv("WYVUSER", "b");
    portable::setEnv("WYVPASS", "pw");
    // KESPBASE is unset in each pass so that its default, checked at the end, shows that this
    // pass's run went on past the link.
    portable::unsetEnv("KESPBASE");
    run();
    EXPECT_TRUE(std::filesystem::is_symlink(dataFile()));
    if (dangling) {
      EXPECT_FALSE(std::filesystem::exists(dir_.file("elsewhere")));
    } else {
      EXPECT_EQ(TempDir::read(dir_.file("elsewhere")), "[env]\r\nX=1\r\n");
      EXPECT_STREQ(getenv("X"), "1");  // reading it is harmless
    }
    EXPECT_NE(trace().find("[E] ::initializeEnvironment()  request data file '" + dataFile() +
                           "' is a symbolic link, the credentials are not stored"),
              std::string::npos)
        << trace();
    EXPECT_STREQ(getenv("KESPBASE"), "/usr/lpp/kespagent");
  }
}

// With neither credentials nor a data file, no file is made, RQDATAFILE stays unset and the trace
// says so.
TEST_F(EnvironmentTest, NothingIsWrittenWithoutCredentials) {
  dir_.write("requests/temp/other", "");
  run();
  EXPECT_FALSE(File(dataFile().c_str()).exists());
  EXPECT_EQ(getenv("RQDATAFILE"), nullptr);
  EXPECT_NE(trace().find("request file does not have an associated data file"), std::string::npos);
}

// Without requests/temp the warning appears only when credentials are set. The folder is not
// created, and RQDATAFILE stays unset.
TEST_F(EnvironmentTest, MissingTempFolderWarnsThatCredentialsAreNotKept) {
  dir_.write("requests/job1", "");
  const std::string warning = "[W] ::initializeEnvironment()  no folder '" + dir_.file("requests/temp") +
                              "': the agent user and password will not reach the termination runs\r\n";
  run();
  EXPECT_EQ(trace().find(warning), std::string::npos) << "without credentials nothing is lost";

  // Without this reset the second run would be skipped as already initialized, and no warning
  // would be written.
  resetEnvironmentInitialization();
  portable::setEnv("WYVUSER", "u1");
  portable::setEnv("WYVPASS", "pw");
  run();
  EXPECT_NE(trace().find(warning), std::string::npos) << trace();
  EXPECT_FALSE(File(dir_.file("requests/temp").c_str()).exists());
  EXPECT_EQ(getenv("RQDATAFILE"), nullptr);
}

TEST_F(EnvironmentTest, FailedSaveOfTheDataFileIsTracedWithPathAndReason) {
  // A folder in the data file's place: it cannot be written. (A link is
  // never written at all, see DataFileThatIsALinkIsNotWritten.)
  std::filesystem::create_directories(dataFile());
  portable::setEnv("WYVUSER", "u1");
  portable::setEnv("WYVPASS", "pw");
  run();
  const std::string prefix = "[E] ::initializeEnvironment()  cannot save request data file '" + dataFile() + "': ";
  std::string t = trace();
  size_t at = t.find(prefix);
  ASSERT_NE(at, std::string::npos) << t;
  // The two characters after the prefix must not be CR LF, so some reason text follows the colon.
  EXPECT_NE(t.compare(at + prefix.size(), 2, "\r\n"), 0) << "the reason is missing";
  // RQDATAFILE is still set because something exists at the path, even though it is a folder.
  EXPECT_STREQ(getenv("RQDATAFILE"), dataFile().c_str());  // it exists, as a folder
}

// What the caller learns: a folder in the data file's place is found, cannot
// be read and cannot be written; a later call of the run reports nothing.
TEST_F(EnvironmentTest, OutcomeSaysWhetherTheDataFileWasReadAndSaved) {
  portable::setEnv("WYVUSER", "u1");
  DataFileOutcome outcome = run();
  EXPECT_EQ(dataFile(), outcome.path.toMultiByte());
  EXPECT_TRUE(outcome.readFailure.ok());
  EXPECT_TRUE(outcome.saveFailure.ok());

  resetEnvironmentInitialization();
  std::filesystem::remove(dataFile());
  std::filesystem::create_directories(dataFile());
  // The folder in the file's place can be neither read nor written, so both failures are reported,
  // and the read failure is traced as fatal ("[F]").
  outcome = run();
  EXPECT_FALSE(outcome.readFailure.ok());
  EXPECT_FALSE(outcome.saveFailure.ok());
  EXPECT_NE(
      trace().find("[F] ::initializeEnvironment()  the request data file '" + dataFile() + "' cannot be opened: "),
      std::string::npos)
      << trace();

  // There is no reset before this call, so it is skipped and reports both outcomes as ok.
  outcome = run();
  EXPECT_TRUE(outcome.readFailure.ok());
  EXPECT_TRUE(outcome.saveFailure.ok());
}

// The first run sets both defaults. The second, without a reset, is skipped, so KOVTOOLS, unset in
// between, stays unset. After a reset, values already present (/mine, /tools) are kept, not
// replaced by defaults.
TEST_F(EnvironmentTest, DefaultsForTheAgentsToolsAndOnlyOnce) {
  run();
  EXPECT_STREQ(getenv("KESPBASE"), "/usr/lpp/kespagent");
  EXPECT_EQ(std::string(getenv("KOVTOOLS")), dir_.file("kov/tools/win"));
  portable::setEnv("KESPBASE", "/mine");
  portable::unsetEnv("KOVTOOLS");
  run();
  EXPECT_EQ(getenv("KOVTOOLS"), nullptr);
  EXPECT_NE(trace().find("already initialized, skipping call..."), std::string::npos);

  resetEnvironmentInitialization();
  portable::setEnv("KOVTOOLS", "/tools");
  run();
  EXPECT_STREQ(getenv("KESPBASE"), "/mine");
  EXPECT_STREQ(getenv("KOVTOOLS"), "/tools");
  EXPECT_NE(trace().find("get KESPBASE yields '/mine'"), std::string::npos);
}

// The platform ZEB was made for has no empty variables: an inherited empty
// one is treated as missing.
TEST_F(EnvironmentTest, EmptyVariablesReadAsMissing) {
  // An empty value counts as missing, so the defaults replace it and no data file is written for
  // empty credentials. readVariable gives null for both an empty and an unset variable, and the
  // value otherwise.
  for (const char* v : {"WYVUSER", "WYVPASS", "KESPBASE", "KOVTOOLS"}) portable::setEnv(v, "");
  run();
  EXPECT_STREQ(getenv("KESPBASE"), "/usr/lpp/kespagent");
  EXPECT_EQ(std::string(getenv("KOVTOOLS")), dir_.file("kov/tools/win"));
  EXPECT_FALSE(File(dataFile().c_str()).exists()) << "no empty credentials are recorded";

  EXPECT_EQ(readVariable("KESPBASE"), std::string("/usr/lpp/kespagent"));
  portable::setEnv("X", "");
  EXPECT_EQ(readVariable("X"), nullptr);
  portable::unsetEnv("X");
  EXPECT_EQ(readVariable("X"), nullptr);
}

}  // namespace
