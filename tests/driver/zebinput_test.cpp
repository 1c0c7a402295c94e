// SPDX-License-Identifier: Apache-2.0
// The built program on unusual input, set up as an operator finds it: KOVPATH
// with its trailing separator, a zeb.ini holding only "[Options]", a rule file
// whose section "run" runs the GUI request's text, and the request folder
// kov/topology/t1/requests with an empty "temp" folder inside. Nothing may be
// lost and no failure may end as if it had succeeded.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/requestfiles.h"
#include "sim/simtest.h"
#include "support/tempdir.h"

namespace {

using requestfiles::entries;

const char* const kMark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark

std::string utf16(const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string(1, c) + '\0';
  return wide;
}

std::string zebProgram() { return std::string(ZEB_BINARY_DIR) + "/zeb"; }

class ZebInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov = dir.path() + "/kov/";
    dir.write("kov/bin/zeb.ini", "[Options]\r\n");
    dir.write("kov/bin/request.rul", "[run]\r\nV N N null       lrun %all\r\n");
    requests = kov + "topology/t1/requests";
    std::filesystem::create_directories(requests + "/temp");
    record = dir.file("ran.txt");
  }

  simtest::Run zeb(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv = {zebProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    environment.insert(environment.begin(), "KOVPATH=" + kov);
    for (const char* name : {"RQDATAFILE", "WYVUSER", "WYVPASS", "KESPBASE", "KOVTOOLS", "NUMREQ"}) {
      environment.push_back(name);
    }
    return simtest::run(argv, environment);
  }

  // The GUI's part: its file in the request folder, then zeb on it.
  simtest::Run submit(const std::string& name, const std::string& bytes) {
    return zeb({"/REQUEST", dir.write("kov/topology/t1/requests/" + name, bytes)});
  }

  // A GUI request that runs the test step, which records that it ran.
  std::string step(int code) const {
    return "run " + requestfiles::stepProgram() + " " + std::to_string(code) + " " + record;
  }

  std::string log() const { return TempDir::read(kov + "bin/zeblog.txt"); }
  std::vector<std::string> ids() const { return requestfiles::messageIds(log()); }
  std::string trace() const { return TempDir::read(kov + "bin/zebtrace1.txt"); }
  bool traced(const std::string& line) const { return trace().find(line + "\r\n") != std::string::npos; }

  TempDir dir;
  std::string kov;
  std::string requests;
  std::string record;
};

// GUI files that the expansion must refuse as a whole: ZEB0006, the GUI's
// file kept as it was, nothing run, and a level-4 trace line saying why.
TEST_F(ZebInputTest, GuiFilesThatCannotBeExpandedAreKept) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    std::string why;  // the level-4 trace line, without its tag
  };
  const std::string b1000(1000, 'B');
  const Case cases[] = {
      {"saved as UTF-16", "Vjob5", utf16("run /bin/echo one\r\nrun /bin/echo two\r\n"),
       "::expandGuiRequest()  GUI line 1 holds a NUL byte"},
      {"NUL byte in a later line", "Vjob6", step(0) + "\r\n" + step(0) + std::string(1, '\0') + "\r\n",
       "::expandGuiRequest()  GUI line 2 holds a NUL byte"},
      {"request line too long for a line read", "Vjob3", "run /bin/echo " + b1000 + "\r\n",
       "::expandGuiRequest()  GUI line 1 could not be expanded"},
      {"GUI line too long for a line read", "Vjob4", "run /bin/echo " + b1000 + b1000 + "\r\n",
       "::expandGuiRequest()  GUI line 1 is longer than 1023 bytes"},
      {"named as its own expansion", "Vjob2#none#0#parsing", step(0) + "\r\n",
       "::expandGuiRequest()  the request file to write, '" + requests +
           "/Vjob2#none#0#parsing', is the GUI request file itself: nothing is deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kov + "bin/zeblog.txt");
    std::filesystem::remove(kov + "bin/zebtrace1.txt");

    EXPECT_EQ(submit(c.file, c.bytes).status, 255);

    EXPECT_EQ(TempDir::read(requests + "/" + c.file), c.bytes);
    EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
    EXPECT_TRUE(traced("[F] " + c.why)) << trace();
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing ran";
    std::filesystem::remove(requests + "/" + c.file);
  }
}

// A rule file that exists but cannot be read: not a file of empty sections.
TEST_F(ZebInputTest, RuleFileThatCannotBeReadFailsTheExpansion) {
  std::filesystem::remove(kov + "bin/request.rul");
  std::filesystem::create_directory(kov + "bin/request.rul");

  EXPECT_EQ(submit("Vjob", step(0) + "\r\n").status, 255);

  EXPECT_EQ((std::vector<std::string>{"Vjob", "temp"}), entries(requests));
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
  EXPECT_TRUE(traced("[F] ::expandGuiRequest()  cannot read rule file '" + kov + "bin/request.rul'"));
}

// A GUI keyword without a section is still no error, but it is traced.
TEST_F(ZebInputTest, KeywordWithoutSectionIsNamedInTheTrace) {
  EXPECT_EQ(submit("Vjob", "rnu /bin/echo one\r\n" + step(0) + "\r\n").status, 0);

  EXPECT_EQ((std::vector<std::string>{"Vjob#none#0#ready", "temp"}), entries(requests));
  EXPECT_TRUE(
      traced("[W] ::expandRequest()  the rule file has no section 'rnu': the request gives no request line"));
  EXPECT_EQ("0 -\n", TempDir::read(record));
}

// Windows editors write a UTF-8 byte-order mark first; each file read as
// text skips it.
TEST_F(ZebInputTest, ByteOrderMarksAreSkipped) {
  struct Case {
    const char* name;
    bool gui;
    bool rules;
    bool settings;
    bool dataFile;
  };
  const Case cases[] = {
      {"GUI file", true, false, false, false},
      {"rule file", false, true, false, false},
      {"zeb.ini", false, false, true, false},
      {"data file", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mark = kMark;
    const std::string traceDir = dir.file("trace-" + std::string(c.name));
    std::filesystem::create_directories(traceDir);
    dir.write("kov/bin/zeb.ini", (c.settings ? mark : "") + "[Options]\r\nTracePath=" + traceDir + "\r\n");
    dir.write("kov/bin/request.rul", (c.rules ? mark : "") + "[run]\r\nV N N null       lrun %all\r\n");
    const std::string envFile = dir.file("env-" + std::string(c.name));
    dir.write("kov/topology/t1/requests/temp/Vjob",
              (c.dataFile ? mark : "") + "[env]\r\nRECORD_ARGS_ENV_FILE=" + envFile + "\r\n");

    EXPECT_EQ(submit("Vjob", (c.gui ? mark : "") + "run " + simtest::testProgram("record_args") + "\r\n").status,
              0);

    EXPECT_EQ((std::vector<std::string>{"Vjob#none#0#ready", "temp"}), entries(requests));
    EXPECT_TRUE(std::filesystem::exists(envFile)) << "the request ran with the data file's environment";
    EXPECT_NE(TempDir::read(traceDir + "/zeblog.txt").find("ZEB0011"), std::string::npos) << "zeb.ini was read";
    std::filesystem::remove(requests + "/Vjob#none#0#ready");
  }
}

// Submitting Vjob1 again after the first one finished: the second run's
// file cannot take the finished name, the first one stays, and the second
// run fails.
TEST_F(ZebInputTest, RenameNeverReplacesAFinishedFile) {
  ASSERT_EQ(submit("Vjob1", "run " + requestfiles::stepProgram() + " 0\r\n").status, 0);
  const std::string first = TempDir::read(requests + "/Vjob1#none#0#ready");

  EXPECT_EQ(submit("Vjob1", step(0) + "\r\n").status, 255);

  EXPECT_EQ((std::vector<std::string>{"Vjob1#none#0#parsing", "Vjob1#none#0#ready", "temp"}), entries(requests));
  EXPECT_EQ(TempDir::read(requests + "/Vjob1#none#0#ready"), first);
  EXPECT_EQ(TempDir::read(requests + "/Vjob1#none#0#parsing"),
            "; " + step(0) + "\r\nV N N done 0     lrun " + step(0).substr(4) + "\r\n");
  EXPECT_TRUE(traced("[E] File::renameTo()  cannot rename '" + requests + "/Vjob1#none#0#parsing' to '" +
                     requests + "/Vjob1#none#0#ready': File exists"))
      << trace();
}

// "KOVPATH= zeb x": an empty KOVPATH is a missing one.
TEST_F(ZebInputTest, EmptyKovPathIsAMissingOne) {
  const std::string cwd = dir.file("cwd");
  std::filesystem::create_directories(cwd);
  simtest::Run run =
      simtest::run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" x", "sh", cwd, zebProgram()}, {"KOVPATH="});

  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "KOVPATH environment variable not found\r\n");
  EXPECT_EQ(requestfiles::messageIds(TempDir::read(cwd + "/jlog.out")), std::vector<std::string>{"ZEB0017"});
}

// A waiting file that cannot be opened for writing fails as before, and the
// trace now says why.
TEST_F(ZebInputTest, WaitingFileThatCannotBeOpenedForWritingSaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the unit test covers a directory";
  const std::string waiting =
      dir.write("kov/topology/ksp2_srv01/requests/job1#SRV01#42#install",
                requestfiles::lines({requestfiles::request('Q', 'N', "wait", "inst", "obj", "42", 'K')}));
  ::chmod(waiting.c_str(), 0444);

  EXPECT_EQ(zeb({"SRV01", "$kesp2$", "42", "4", "5", "513", "7"}).status, 0);

  const std::vector<std::string> logged = ids();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "ZEB0021"), logged.end());
  EXPECT_TRUE(traced("[E] TRequestFile::TRequestFile()  cannot open '" + waiting +
                     "' for reading and writing: Permission denied"))
      << trace();
}

}  // namespace
