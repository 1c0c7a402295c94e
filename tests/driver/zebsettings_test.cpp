// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agents/kesp2/tagentkesp2.h"
#include "agents/varnu/tagentvarnu.h"
#include "commands/csynchprocess.h"
#include "driver/zebrunstate.h"
#include "driver/zebsettings.h"
#include "rado/jfile.h"
#include "rado/trace.h"
#include "requests/trequestfilename.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace {

// Names the working directory to the child of a death test: on Windows
// the child runs the test again from the start, with a directory of its own.
const char* const deathTestDirectory = "ZEB_SETTINGS_TEST_DIRECTORY";

// Runs each test in a fresh KOV tree and working directory, so that the
// messages written before the log is placed land in jlog.out there.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = portable::currentDirectory();
    ASSERT_FALSE(oldCwd_.empty());
    const char* parents = std::getenv(deathTestDirectory);
    ASSERT_EQ(portable::changeDirectory(parents != nullptr ? parents : dir_.path().c_str()), 0);
    portable::setEnv("KOVPATH", dir_.file("kov").c_str());
  }
  void TearDown() override {
    ASSERT_EQ(portable::changeDirectory(oldCwd_.c_str()), 0);
    portable::unsetEnv("KOVPATH");
    TRequestFileName::setSeparator(u'#');
  }
  // Runs readSettings in a child that must exit with the status.
  void expectExit(int status) {
    portable::setEnv(deathTestDirectory, dir_.path().c_str());
    EXPECT_EXIT(readSettings(), ::testing::ExitedWithCode(status), "");
    portable::unsetEnv(deathTestDirectory);
  }
  void writeIni(const std::string& body) { dir_.write("kov/bin/zeb.ini", body); }

  TempDir dir_;
  std::string oldCwd_;
};

// Set but empty is as good as missing: "KOVPATH= zeb x" must not look for
// /bin/zeb.ini.
TEST_F(SettingsTest, MissingKovPathExitsWithThree) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "not set");
    std::remove(dir_.file("jlog.out").c_str());
    if (empty) {
      portable::setEnv("KOVPATH", "");
    } else {
      portable::unsetEnv("KOVPATH");
    }
    expectExit(3);
    std::string log = TempDir::read(dir_.file("jlog.out"));
    EXPECT_NE(log.find("ZEB0017 [F] Cannot read the KOVPATH environment variable\r\n"), std::string::npos) << log;
  }
}

TEST_F(SettingsTest, ByteOrderMarkBeforeTheOptionsSection) {
  writeIni("\xEF\xBB\xBF[Options]\r\nRuleFile = /r/request.rul\r\n");
  readSettings();
  EXPECT_EQ(RunState::ruleFile, String("/r/request.rul"));
}

TEST_F(SettingsTest, MissingIniExitsWithFour) {
  expectExit(4);
  std::string log = TempDir::read(dir_.file("jlog.out"));
  EXPECT_NE(log.find("ZEB0016 [F] The initialization file 'zeb.ini' was not found\r\n"), std::string::npos) << log;
}

TEST_F(SettingsTest, DefaultsWhenKeysAreMissing) {
  writeIni("[Other]\r\nTracePath=x\r\n");
  readSettings();
  std::string kov = dir_.file("kov/");
  EXPECT_EQ(RunState::kovDirectory, String(kov.c_str()));
  EXPECT_EQ(RunState::tracePath, String(dir_.file("kov/bin/").c_str()));
  EXPECT_EQ(RunState::ruleFile, String(dir_.file("kov/bin/request.rul").c_str()));
  EXPECT_EQ(RunState::guiInetName, String(""));
  EXPECT_EQ(RunState::guiInetPort, 0);
  EXPECT_EQ(RunState::lockWaitSeconds, 60);
  EXPECT_EQ(RunState::callbackWaitSeconds, 30);
}

TEST_F(SettingsTest, WaitsForLocksAndCallbacks) {
  struct {
    const char* lines;
    int lockWait;
    int callbackWait;
  } cases[] = {
      {"LockWaitSeconds=5\r\nCallbackWaitSeconds=2\r\n", 5, 2},
      {"lockwaitseconds = 0\r\ncallbackwaitseconds = 0\r\n", 0, 0},
      // A negative wait is none; no number, or none at all, is the default.
      {"LockWaitSeconds=-3\r\nCallbackWaitSeconds=soon\r\n", 0, 30},
      {"LockWaitSeconds=\r\nCallbackWaitSeconds=\r\n", 60, 30},
  };
  for (const auto& c : cases) {
    writeIni(std::string("[Options]\r\n") + c.lines);
    readSettings();
    EXPECT_EQ(RunState::lockWaitSeconds, c.lockWait) << c.lines;
    EXPECT_EQ(RunState::callbackWaitSeconds, c.callbackWait) << c.lines;
  }
  writeIni("[Options]\r\n");
  readSettings();
  EXPECT_EQ(RunState::lockWaitSeconds, 60);
}

TEST_F(SettingsTest, TimeLimitsOfToolsAndLocalPrograms) {
  struct {
    const char* lines;
    int tool;
    int command;
  } cases[] = {
      {"", 0, 0},  // no limit unless one is set
      {"ToolTimeoutSeconds=600\r\nCommandTimeoutSeconds=7200\r\n", 600, 7200},
      {"tooltimeoutseconds=0\r\ncommandtimeoutseconds=\r\n", 0, 0},
      // Refused values give the default, no limit.
      {"ToolTimeoutSeconds=-5\r\nCommandTimeoutSeconds=soon\r\n", 0, 0},
      {"ToolTimeoutSeconds=604801\r\nCommandTimeoutSeconds=604800\r\n", 0, 604800},
  };
  for (const auto& c : cases) {
    CSynchProcess::setTimeLimits(-1, -1);
    writeIni(std::string("[Options]\r\n") + c.lines);
    readSettings();
    EXPECT_EQ(CSynchProcess::timeLimitSeconds(false), c.tool) << c.lines;
    EXPECT_EQ(CSynchProcess::timeLimitSeconds(true), c.command) << c.lines;
  }
  CSynchProcess::setTimeLimits(0, 0);
}

// The message log's rotation as the settings ask: three lines each past a
// one-byte limit leave the newest in the log and as many older logs as kept;
// missing or refused keys leave the log unrotated.
TEST_F(SettingsTest, MessageLogRotationFollowsTheSettings) {
  struct Case {
    const char* lines;
    std::vector<std::string> files;  // the log's last line, then that of .1, .2, ...
  };
  const Case cases[] = {
      {"MessageLogMaxBytes=1\r\nMessageLogKeep=1\r\n", {"three", "two"}},
      {"MessageLogMaxBytes=1\r\n", {"three", "two", "one"}},  // keeps 5 by default
      {"messagelogmaxbytes = 1\r\nMessageLogKeep=0\r\n", {"three"}},
      {"", {"three"}},                                                               // not rotated by default
      {"MessageLogMaxBytes=-1\r\n", {"three"}},                                      // refused: the default 0
      {"MessageLogMaxBytes=1\r\nMessageLogKeep=1000\r\n", {"three", "two", "one"}},  // refused: 5
  };
  const String savedLog = Trace::logPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    writeIni(std::string("[Options]\r\n") + c.lines);
    readSettings();
    TempDir logs;
    const std::string log = logs.file("zeblog.txt");
    Trace::setLogPath(String(log.c_str()));
    for (const char* text : {"one", "two", "three"}) logMessage("%s", text);
    std::vector<std::string> found;
    for (int n = 0; n < 5; ++n) {
      const std::string all = TempDir::read(n == 0 ? log : log + "." + std::to_string(n));
      if (all.size() < 2) break;
      const size_t start = all.rfind("\r\n", all.size() - 3);
      found.push_back(all.substr(start == std::string::npos ? 20 : start + 22,
                                 all.size() - 2 - (start == std::string::npos ? 20 : start + 22)));
    }
    EXPECT_EQ(found, c.files);
  }
  Trace::setLogPath(savedLog);
  Trace::setLogRotation(defaultMessageLogMaxBytes, defaultMessageLogKeep);
}

TEST_F(SettingsTest, KovPathWithTrailingSeparatorGetsNoSecond) {
  portable::setEnv("KOVPATH", dir_.file("kov/").c_str());
  writeIni("[Options]\r\n");
  readSettings();
  EXPECT_EQ(RunState::kovDirectory, String(dir_.file("kov/").c_str()));
}

TEST_F(SettingsTest, KeysInAnyCaseAndEmptyValues) {
  writeIni(
      "[options]\r\n"
      "tracepath =\r\n"
      "RuleFile = /r/request.rul\r\n"
      "GuiInetName = 127.0.0.1\r\n"
      "GuiInetPort = abc\r\n"
      "ZebSeparator = %$\r\n"
      "Kesp2RexecParm =   -x host  \r\n"
      "VarnuName =\r\n");
  readSettings();
  // Empty is the default, for every key but TracePath: there it is the
  // folder the run starts in.
  String bin(RunState::kovDirectory);
  bin.append("bin").append(File::separator);
  EXPECT_EQ(RunState::tracePath, String(""));
  EXPECT_EQ(RunState::ruleFile, String("/r/request.rul"));
  EXPECT_EQ(RunState::guiInetName, String("127.0.0.1"));
  EXPECT_EQ(RunState::guiInetPort, 0);
  EXPECT_EQ(TRequestFileName::getSeparator(), u'%');
  EXPECT_EQ(TAgentKesp2::getRexecParameters(), String("-x host "));
  EXPECT_EQ(TAgentVarnu::getToolName(), String("kesp"));  // empty keeps the built-in

  writeIni("[Options]\r\nTracePath=\r\nRuleFile=\r\nGuiInetName=\r\nGuiInetPort=\r\n");
  readSettings();
  EXPECT_EQ(RunState::tracePath, String(""));
  EXPECT_EQ(RunState::ruleFile, File(bin, u"request.rul").getPath());
  EXPECT_EQ(RunState::guiInetName, String(""));
  EXPECT_EQ(RunState::guiInetPort, 0);

  // A missing TracePath is the bin folder.
  writeIni("[Options]\r\nRuleFile=\r\n");
  readSettings();
  EXPECT_EQ(RunState::tracePath, bin);
}

// A value a run cannot use keeps the default, and the trace says so once it
// has its place: a port of 70000 must not become 4464 while the log says
// 70000, and a separator that is a wildcard would widen the termination
// search to other files.
TEST_F(SettingsTest, RefusedValuesKeepTheDefaultAndAreTraced) {
  struct Case {
    const char* line;
    const char* traced;
  };
  const Case cases[] = {
      {"GuiInetPort=70000",
       "[E] ::readSettings()  setting GuiInetPort=70000: out of range 0 to 65535: the default 0 is used"},
      {"GuiInetPort=-1",
       "[E] ::readSettings()  setting GuiInetPort=-1: out of range 0 to 65535: the default 0 is used"},
      {"LockWaitSeconds=90000",
       "[E] ::readSettings()  setting LockWaitSeconds=90000: out of range up to 86400: the default 60 is used"},
      {"CallbackWaitSeconds=99999999999999999999",
       "[E] ::readSettings()  setting CallbackWaitSeconds=99999999999999999999: out of range up to 86400: the "
       "default 30 is used"},
      {"CallbackWaitSeconds=soon",
       "[E] ::readSettings()  setting CallbackWaitSeconds=soon: not a number: the default 30 is used"},
      {"ToolTimeoutSeconds=-1",
       "[E] ::readSettings()  setting ToolTimeoutSeconds=-1: out of range 0 to 604800: the default 0 is used"},
      {"GuiInetPort=udp", "[E] ::readSettings()  setting GuiInetPort=udp: not a number: the default 0 is used"},
      {"ZebSeparator=<",
       "[F] ::readSettings()  setting ZebSeparator=<: a wildcard cannot separate the fields of a request file's "
       "name: \"#\" is used"},
      {"ZebSeparator=|",
       "[F] ::readSettings()  setting ZebSeparator=|: a wildcard cannot separate the fields of a request file's "
       "name: \"#\" is used"},
      {"ZebSeparator=*",
       "[F] ::readSettings()  setting ZebSeparator=*: a wildcard cannot separate the fields of a request file's "
       "name: \"#\" is used"},
      {"ZebSeparator=:x",
       "[F] ::readSettings()  setting ZebSeparator=:x: a path separator cannot separate the fields of a request "
       "file's name: \"#\" is used"},
      {"ZebSeparator=7",
       "[F] ::readSettings()  setting ZebSeparator=7: a letter or digit cannot separate the fields of a request "
       "file's name: \"#\" is used"},
      {"ZebSeparator= \t",  // trimmed away: empty, the built-in stays without a word
       nullptr},
  };
  for (const Case& c : cases) {
    TraceFiles traces;
    writeIni(std::string("[Options]\r\nGuiInetName=gui\r\n") + c.line + "\r\n");
    readSettings();
    traceSettingProblems();
    EXPECT_EQ(RunState::guiInetPort, 0) << c.line;
    EXPECT_EQ(RunState::lockWaitSeconds, 60) << c.line;
    EXPECT_EQ(RunState::callbackWaitSeconds, 30) << c.line;
    EXPECT_EQ(TRequestFileName::getSeparator(), u'#') << c.line;
    if (c.traced != nullptr) {
      EXPECT_NE(traces.trace().find(c.traced), std::string::npos) << c.line << "\n" << traces.trace();
    } else {
      EXPECT_EQ(traces.trace().find("setting "), std::string::npos) << traces.trace();
    }
  }
  // In range, the value is taken as before.
  writeIni("[Options]\r\nGuiInetPort=65535\r\nLockWaitSeconds=86400\r\nZebSeparator=@\r\n");
  readSettings();
  EXPECT_EQ(RunState::guiInetPort, 65535);
  EXPECT_EQ(RunState::lockWaitSeconds, 86400);
  EXPECT_EQ(TRequestFileName::getSeparator(), u'@');
}

}  // namespace
