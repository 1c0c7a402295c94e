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
#include "support/readonlyfd.h"
#include "support/tempdir.h"

namespace {

using requestfiles::entries;

const char* const byteOrderMark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark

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
  const std::string file = "::expandGuiRequest()  line 1 of the GUI request file '" + requests + "/";
  const Case cases[] = {
      {"saved as UTF-16", "Vjob5", utf16("run /bin/echo one\r\nrun /bin/echo two\r\n"),
       "::expandGuiRequest()  the GUI request file '" + requests +
           "/Vjob5' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"NUL byte in a later line", "Vjob6", step(0) + "\r\n" + step(0) + std::string(1, '\0') + "\r\n",
       "::expandGuiRequest()  line 2 of the GUI request file '" + requests + "/Vjob6' holds a NUL byte"},
      // Read as one line, the second request would be the first one's
      // parameters.
      {"CR line ends", "Vjob7", step(0) + "\r" + step(0) + "\r",
       file + "Vjob7' holds a carriage return that no line feed follows: save it with Windows or Unix line ends"},
      {"second byte-order mark", "Vjob8", std::string(byteOrderMark) + byteOrderMark + step(0) + "\r\n",
       file + "Vjob8' holds a byte-order mark that is not the file's first bytes: save it as ANSI or UTF-8"},
      {"request line too long for a line read", "Vjob3", "run /bin/echo " + b1000 + "\r\n",
       "::expandGuiRequest()  GUI line 1 could not be expanded"},
      {"GUI line too long for a line read", "Vjob4", "run /bin/echo " + b1000 + b1000 + "\r\n",
       file + "Vjob4' is longer than 1023 bytes with its line end"},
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
  EXPECT_TRUE(traced("[F] ::expandGuiRequest()  the rule file '" + kov +
                     "bin/request.rul' cannot be opened: Is a directory"))
      << trace();
}

// A GUI keyword without a section is still no error, but it is traced.
TEST_F(ZebInputTest, KeywordWithoutSectionIsNamedInTheTrace) {
  EXPECT_EQ(submit("Vjob", "rnu /bin/echo one\r\n" + step(0) + "\r\n").status, 0);

  EXPECT_EQ((std::vector<std::string>{"Vjob#none#0#ready", "temp"}), entries(requests));
  EXPECT_TRUE(
      traced("[W] ::expandRequest()  the rule file has no section 'rnu': the request gives no request line"));
  EXPECT_EQ("0 -\n", TempDir::read(record));
  EXPECT_NE(log().find("ZEB0044 [W] The GUI request keyword 'rnu' has no section in the rule file; the request is "
                       "kept as a comment\r\n"),
            std::string::npos)
      << log();
}

// Rule files that would run nothing, or something else than written: the
// expansion fails, the GUI's file is kept and nothing runs.
TEST_F(ZebInputTest, RuleFileThatCannotBeReadWholeFailsTheSubmission) {
  struct Case {
    const char* name;
    std::string rules;
    std::string why;  // after the rule file's path
  };
  const std::string run = "[run]\r\nV N N null 0     lrun %all\r\n";
  const Case cases[] = {
      {"0 bytes", "", "' has no sections"},
      {"no section", "V N N null 0     lrun %all\r\n", "' has no sections"},
      {"saved as UTF-16", utf16(run), "' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"template longer than a line read",
       "[run]\r\nV N N null 0     lrun %all " + std::string(1100, 'x') + "\r\n",
       "' is longer than 1023 bytes with its line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kov + "bin/zeblog.txt");
    std::filesystem::remove(kov + "bin/zebtrace1.txt");
    dir.write("kov/bin/request.rul", c.rules);

    EXPECT_EQ(submit("Vjob", step(0) + "\r\n").status, 255);

    EXPECT_EQ((std::vector<std::string>{"Vjob", "temp"}), entries(requests));
    EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
    const std::string where =
        c.why.find("longer") != std::string::npos ? "line 2 of the rule file '" : "the rule file '";
    EXPECT_TRUE(traced("[F] ::expandGuiRequest()  " + where + kov + "bin/request.rul" + c.why)) << trace();
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing ran";
  }
}

// A zeb.ini that cannot be opened or read whole ends the run as a missing
// one does (exit status 4), and says why, instead of giving every default.
TEST_F(ZebInputTest, SettingsFileThatCannotBeReadWholeEndsTheRun) {
  struct Case {
    const char* name;
    std::string bytes;  // "<directory>" and "<EIO>": a folder, a file whose reads fail, in its place
    std::string why;
  };
  const std::string path = kov + "bin/zeb.ini";
  const Case cases[] = {
      {"saved as UTF-16", utf16("[Options]\r\nTracePath=/x\r\n"),
       "the initialization file '" + path + "' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"a line that starts with a NUL byte", std::string("[Options]\r\n\0\r\nTracePath=/x\r\n", 26),
       "line 2 of the initialization file '" + path + "' holds a NUL byte"},
      {"a line longer than a line read", "[Options]\r\nRuleFile=/" + std::string(1100, 'r') + "\r\n",
       "line 2 of the initialization file '" + path + "' is longer than 1023 bytes with its line end"},
      {"CR line ends", "[Options]\rTracePath=/x\r",
       "line 1 of the initialization file '" + path +
           "' holds a carriage return that no line feed follows: save it with Windows or Unix line ends"},
      {"a folder in its place", "<directory>",
       "the initialization file '" + path + "' cannot be opened: Is a directory"},
      {"a read that fails", "<EIO>",
       "line 1 of the initialization file '" + path + "' could not be read: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cwd = dir.file(std::string("cwd-") + c.name);
    std::filesystem::create_directories(cwd);
    std::filesystem::remove(path);
    if (c.bytes == "<directory>") {
      std::filesystem::create_directory(path);
    } else if (c.bytes == "<EIO>") {
      std::filesystem::create_symlink(unreadableFile(), path);
    } else {
      dir.write("kov/bin/zeb.ini", c.bytes);
    }

    simtest::Run run = simtest::run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" /REQUEST \"$3\"", "sh", cwd,
                                     zebProgram(), dir.write("kov/topology/t1/requests/Vjob", step(0) + "\r\n")},
                                    {"KOVPATH=" + kov});

    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, path + "\r\nInitialization file cannot be read: " + c.why + "\r\n");
    EXPECT_EQ(run.err, "zeb: " + c.why + "\n") << "the reason where an operator reads it";
    EXPECT_EQ(requestfiles::messageIds(TempDir::read(cwd + "/jlog.out")), std::vector<std::string>{"ZEB0016"});
    EXPECT_NE(TempDir::read(cwd + "/jtrace.out").find("[F] ::readSettings()  " + c.why + "\r\n"),
              std::string::npos)
        << TempDir::read(cwd + "/jtrace.out");
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing ran";
    std::filesystem::remove(path);
  }
}

// A missing zeb.ini, or a KOVPATH that names a file, says why on standard
// error, not only "not found" on standard output.
TEST_F(ZebInputTest, MissingSettingsFileSaysWhyOnStandardError) {
  const std::string path = kov + "bin/zeb.ini";
  std::filesystem::remove(path);
  const std::string cwd = dir.file("cwd-missing");
  std::filesystem::create_directories(cwd);
  auto zebIn = [&](const std::string& kovPath) {
    return simtest::run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" /REQUEST x", "sh", cwd, zebProgram()},
                        {"KOVPATH=" + kovPath});
  };
  simtest::Run missing = zebIn(kov);
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(missing.err, "zeb: the initialization file '" + path + "' was not found: No such file or directory\n");

  const std::string file = dir.write("plainfile", "x");
  simtest::Run notFolder = zebIn(file);
  EXPECT_EQ(notFolder.status, 4);
  EXPECT_EQ(notFolder.err, "zeb: the initialization file '" + file + "/bin/zeb.ini' was not found: KOVPATH '" +
                               file + "' names no folder\n");
}

// A data file that cannot be read whole is taken for a missing one: none of
// its entries reaches the environment, not the half before a bad line.
TEST_F(ZebInputTest, DataFileThatCannotBeReadWholeIsAMissingOne) {
  struct Case {
    const char* name;
    std::string bytes;  // "{env}" stands for the entry that makes the request record its environment
    std::string why;
  };
  const std::string path = requests + "/temp/Vjob";
  const Case cases[] = {
      {"saved as UTF-16", "{env}",
       "the request data file '" + path + "' was saved as UTF-16: save it as ANSI or UTF-8"},
      // Read up to the NUL byte, the entries before it were set and the
      // rest dropped.
      {"a line that starts with a NUL byte", std::string("[env]\r\n{env}\r\n\0\r\nX=1\r\n", 22),
       "line 3 of the request data file '" + path + "' holds a NUL byte"},
      {"a line longer than a line read", "[env]\r\n{env}\r\nX=" + std::string(1100, 'x') + "\r\n",
       "line 3 of the request data file '" + path + "' is longer than 1023 bytes with its line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kov + "bin/zebtrace1.txt");
    const std::string envFile = dir.file(std::string("env-") + c.name);
    const std::string entry = "RECORD_ARGS_ENV_FILE=" + envFile;
    std::string bytes = c.bytes;
    if (bytes == "{env}") {
      bytes = utf16("[env]\r\n" + entry + "\r\n");
    } else {
      bytes.replace(bytes.find("{env}"), 5, entry);
    }
    dir.write("kov/topology/t1/requests/temp/Vjob", bytes);

    EXPECT_EQ(submit("Vjob", "run " + simtest::testProgram("record_args") + "\r\n").status, 0);

    EXPECT_EQ((std::vector<std::string>{"Vjob#none#0#ready", "temp"}), entries(requests));
    EXPECT_FALSE(std::filesystem::exists(envFile)) << "no entry of the data file was set";
    EXPECT_TRUE(traced("[E] ::initializeEnvironment()  " + c.why + ": it is taken for a missing one")) << trace();
    std::filesystem::remove(requests + "/Vjob#none#0#ready");
  }
}

// A submission whose expansion fails leaves the GUI's file alone: the data
// file made for it, with the password, goes with the partial output.
TEST_F(ZebInputTest, RefusedExpansionLeavesNothingBehind) {
  const std::string gui = dir.write("kov/topology/t1/requests/Vjob", step(0) + "\r\n" + step(0) + "\r\0\r\n");

  EXPECT_EQ(zeb({"/U", "operator", "/P", "secret", "/REQUEST", gui}).status, 255);

  EXPECT_EQ((std::vector<std::string>{"Vjob", "temp"}), entries(requests));
  EXPECT_EQ(std::vector<std::string>{}, entries(requests + "/temp")) << "the data file is removed";
  EXPECT_EQ((std::vector<std::string>{"ZEB0005", "ZEB0020", "ZEB0006"}), ids());
  EXPECT_FALSE(std::filesystem::exists(record)) << "nothing ran";
}

// The user and the password are kept as lines of the data file: a value
// that would not fit one line read is refused before any work is done.
TEST_F(ZebInputTest, UserOrPasswordTooLongForTheDataFileIsAnOptionError) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool refused;
  };
  // "WYVPASS = " and CR LF leave 1011 bytes of a 1023-byte line.
  const Case cases[] = {
      {"password of 1011 characters", {"/P", std::string(1011, 'p')}, false},
      {"password of 1012 characters", {"/P", std::string(1012, 'p')}, true},
      {"user of 1012 characters", {"/U", std::string(1012, 'u')}, true},
      {"password with a line end", {"/P", "se\ncret"}, true},
      // Reading the data file trims a value: its blanks at either end would
      // not reach the callbacks.
      {"password with a leading blank", {"/P", " secret"}, true},
      {"password with a trailing blank", {"/P", "secret "}, true},
      {"user with a trailing tab", {"/U", "alice\t"}, true},
      {"user with a leading blank", {"/U", " alice"}, true},
      {"password with a blank inside", {"/P", "se cret"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kov + "bin/zeblog.txt");
    std::filesystem::remove_all(requests);
    std::filesystem::create_directories(requests + "/temp");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("/REQUEST");
    arguments.push_back(dir.write("kov/topology/t1/requests/Vjob", step(0) + "\r\n"));

    simtest::Run run = zeb(arguments);

    if (c.refused) {
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(std::vector<std::string>{"ZEB0004"}, ids());
      EXPECT_EQ((std::vector<std::string>{"Vjob", "temp"}), entries(requests));
      EXPECT_EQ(std::vector<std::string>{}, entries(requests + "/temp"));
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ((std::vector<std::string>{"Vjob#none#0#ready", "temp"}), entries(requests));
    }
  }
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
    const std::string mark = byteOrderMark;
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

// A data file left by a finished request file (its removal failed): the
// credentials a new submission brings replace the old ones, which the
// request would otherwise have run with.
TEST_F(ZebInputTest, LeftoverDataFileTakesTheNewCredentials) {
  std::filesystem::create_directories(requests + "/temp");
  const std::string envFile = dir.file("env");
  const std::string dataFile =
      dir.write("kov/topology/t1/requests/temp/Vjob",
                "[env]\r\nWYVUSER = alice\r\nWYVPASS = old\r\nRECORD_ARGS_ENV_FILE = " + envFile + "\r\n");
  const std::string gui =
      dir.write("kov/topology/t1/requests/Vjob", "run " + simtest::testProgram("record_args") + "\r\n");

  EXPECT_EQ(zeb({"/U", "bob", "/P", "new", "/REQUEST", gui}).status, 0);

  const std::string environment = TempDir::read(envFile);
  EXPECT_NE(environment.find("WYVUSER=bob\n"), std::string::npos) << environment;
  EXPECT_NE(environment.find("WYVPASS=new\n"), std::string::npos) << environment;
  EXPECT_EQ(environment.find("alice"), std::string::npos) << environment;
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
