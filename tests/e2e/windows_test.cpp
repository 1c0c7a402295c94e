// SPDX-License-Identifier: Apache-2.0
// What only the Windows build meets: KOVPATH as a drive path with its
// trailing backslash, backslashes in rule-file templates, the agents' tools
// in a folder whose name has blanks, paths past MAX_PATH, request files
// that other programs hold open, and text files saved as UTF-8. Run against zeb.exe under Wine.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

// Doubles every backslash, as a rule file writes one that must stay.
std::string doubled(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// Has the test program "holdfile" hold a file with the given sharing ("r":
// reading only, "-": none) for some seconds, and returns once the hold is in
// place; the caller collects the holder with simtest::finish. -1 when the
// hold could not be made, after a failure that says why.
pid_t holdFile(Deployment& d, const std::string& path, const std::string& share, int seconds) {
  const std::string ready = d.scratch("held");
  Args holdArgs = command(builtProgram("testbin/holdfile"));
  holdArgs.insert(holdArgs.end(), {hostPath(path), share, std::to_string(seconds), hostPath(ready)});
  const pid_t holder = simtest::start(holdArgs, d.scratch("holder.out"), d.environment());
  if (holder <= 0) {
    ADD_FAILURE() << "the holder did not start";
    return -1;
  }
  if (!simtest::eventually([&] { return exists(ready); }, 30)) {
    ADD_FAILURE() << "the holder holds nothing: " << TempDir::read(d.scratch("holder.out"));
    return -1;
  }
  return holder;
}

// The set-up of the held GUI file tests: a wait of one second, a rule that
// runs the hold program, and the GUI file "Vheld"; returns its path.
std::string writeHeldGuiFile(Deployment& d) {
  d.writeSettings("LockWaitSeconds=1\r\n");
  d.writeRules("[run]\r\nV Q N null       lrun " + holdProgram() + "\r\n");
  const std::string gui = d.requests(varnu) + "/Vheld";
  d.write(gui, "run\r\n");
  return gui;
}

TEST(WindowsPaths, BackslashesInTemplatesReachTheCommands) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  const std::string staged = d.kov() + "/staging/editor-2.1.pkg";
  d.write(staged, "editor package\n");
  const std::string hold = holdProgram();
  // A lone backslash stays, a pair becomes one, "%\" ends a variable's name.
  d.writeRules(
      "[stage]\r\n"
      "V Q N null       lrun " +
      hold +
      "\r\n"
      "V Q N null       lrun " +
      doubled(hold) +
      " --sleep-ms 1\r\n"
      "V Q N null       ldel %%KOVPATH%\\staging\\%0.pkg\r\n");

  simtest::Run run = d.submit(varnu, "Vstage", "stage editor-2.1\r\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err << d.messageLog();

  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vstage#none#0#ready"}) << d.messageLog();
  std::string expanded =
      "; stage editor-2.1\r\n"
      "V Q N null       lrun " +
      hold + "\r\n" + "V Q N null       lrun " + hold + " --sleep-ms 1\r\n" + "V Q N null       ldel " +
      hostPath(d.kov()) + "\\\\staging\\editor-2.1.pkg\r\n";
  EXPECT_EQ(d.read(varnu, "Vstage#none#0#ready"),
            withStates(expanded, {{"done", "0"}, {"done", "0"}, {"done", "0"}}));
  EXPECT_FALSE(exists(staged)) << "ldel found the file through the expanded path";
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
}

// A rule's "lrun" of a batch file: cmd.exe runs it, and the "&" and ">" of
// an argument are the batch file's text, not commands.
TEST(WindowsPaths, BatchFileArgumentsRunNothing) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  d.write(d.kov() + "/bin/tool.cmd", "@echo off\r\necho ran>\"%~dp0ran.txt\"\r\n");
  const std::string rule = "V Q N null       lrun " + hostPath(d.kov() + "/bin/tool.cmd") +
                           " first x&echo.INJECTED>" + hostPath(d.kov()) + "\\injected.txt";
  d.writeRules("[inject]\r\n" + rule + "\r\n");

  simtest::Run run = d.submit(varnu, "Vinject", "inject x\r\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err << d.messageLog();
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vinject#none#0#ready"}) << d.messageLog();
  EXPECT_EQ(d.read(varnu, "Vinject#none#0#ready"), withStates("; inject x\r\n" + rule + "\r\n", {{"done", "0"}}));
  EXPECT_TRUE(exists(d.kov() + "/bin/ran.txt")) << d.messageLog();
  EXPECT_FALSE(exists(d.kov() + "/injected.txt"));
}

// Both agents' tools live in a folder with blanks in its name, named in
// zeb.ini as they are or in double quotes; both roll-outs reach "ready".
TEST(WindowsPaths, ToolsInAFolderWithBlanks) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  const struct {
    const char* what;
    const char* quote;
  } cases[] = {{"unquoted", ""}, {"in double quotes", "\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Deployment d;
    prepareRollout(d);
    const std::string tools = d.scratch("Program Files/Agent Tools");
    std::filesystem::create_directories(tools);
    for (const char* name : {"kesp.exe", "qdxrexec.exe", "qdx.exe", "qdxproxy.exe"}) {
      std::filesystem::copy_file(simProgram(name), tools + "/" + name);
    }
    d.writeSettings("", c.quote + hostPath(tools + "/kesp.exe") + c.quote,
                    c.quote + hostPath(tools + "/qdxrexec.exe") + c.quote);

    for (const Flow& flow : {varnuRollout(), kesp2Rollout()}) {
      SCOPED_TRACE(flow.family->name);
      const Family& f = *flow.family;
      simtest::Run submitted = d.submit(f, flow.guiName, flow.guiText);
      ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;
      for (size_t run = 1; run < flow.names.size(); ++run) {
        simtest::Run completed = d.simctl(f, {"complete"});
        ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
      }
      ASSERT_EQ(d.requestFiles(f), std::vector<std::string>{flow.names.back()}) << d.messageLog();
      EXPECT_EQ(d.read(f, flow.names.back()), withStates(flow.expanded, flow.states.back()));
    }
    // Every tool call went to the copies in the folder with blanks, shown
    // as the setting was written.
    const std::string diagnostics = d.diagnostics();
    EXPECT_NE(diagnostics.find("Agent Tools\\qdxrexec.exe" + std::string(c.quote) + " E qdx.exe"),
              std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("Agent Tools\\kesp.exe" + std::string(c.quote) + " bld"), std::string::npos);
  }
}

// The GUI names its file with "/" (Z:/kov/.../Kroll): the agent letter is
// still the file name's first letter, so the roll-out goes to the Kesp2
// tools, not to the Varnu tool by the drive letter.
TEST(WindowsPaths, GuiFileNamedWithForwardSlashes) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  prepareRollout(d);
  const Flow flow = kesp2Rollout();
  const std::string path = d.requests(*flow.family) + "/" + flow.guiName;
  d.write(path, flow.guiText);

  simtest::Run submitted = d.zeb({"/REQUEST", "Z:" + path});

  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err << d.messageLog();
  EXPECT_EQ(d.requestFiles(*flow.family), std::vector<std::string>{flow.names.front()}) << d.messageLog();
  EXPECT_EQ(d.read(*flow.family, flow.names.front()), withStates(flow.expanded, flow.states.front()));
}

// KOVPATH so long that zeb.ini, the rule file, the logs and the request
// files all lie past MAX_PATH (260 characters): the run reads its settings
// and renames its finished file as in a short folder.
TEST(WindowsPaths, PathsPastMaxPath) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  Deployment d("kov-" + std::string(230, 'x'));
  ASSERT_GE(hostPath(d.bin() + "/zeb.ini").size(), 260u);
  d.writeRules("[job]\r\nK N N null       lrun " + holdProgram() + "\r\n");

  simtest::Run run = d.submit(kesp2, "Kjob", "job\r\n");

  ASSERT_EQ(run.status, 0) << run.out << run.err << d.diagnostics();
  EXPECT_EQ(d.requestFiles(kesp2), std::vector<std::string>{"Kjob#none#0#ready"}) << d.messageLog();
  EXPECT_NE(d.messageLog().find("ZEB0011"), std::string::npos) << d.messageLog();
}

// Another program (a viewer, a virus scanner) holds a request file open
// while a run needs it. A hold that ends within LockWaitSeconds is waited
// out; one that lasts fails the run with the system's reason, leaving the
// file, and the data file with the password, as they were.
struct HeldCase {
  const char* name;
  bool submission;    // the GUI submits Kroll (its "#parsing" file held); else the agent's callback (its waiting
                      // file held)
  const char* share;  // what the holder shares: "rw" read and write, "r" read, "-" nothing
  bool letGo;         // the hold ends within the wait
};

// Named in the test's listing by its name alone.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFileTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldFileTest, IsWaitedOutOrFailsTheRunLeavingEverything) {
  if (!onWindows()) GTEST_SKIP() << "sharing modes: run with ZEB_E2E_WINDOWS set";
  const HeldCase& c = GetParam();
  Deployment d;
  prepareRollout(d);
  const int waitSeconds = c.letGo ? 40 : 2;
  d.writeSettings("LockWaitSeconds=" + std::to_string(waitSeconds) + "\r\n");
  const Flow flow = kesp2Rollout();
  const std::string waiting =
      "K Q N done 0     bld. x\r\nK Q N wait 41    inst x force\r\nK Q N null       lrun " + holdProgram() +
      "\r\n";
  const std::string held = d.requests(kesp2) + "/" + (c.submission ? "Kroll#none#0#parsing" : flow.names.front());
  const std::string password = "[Options]\r\nWYVPASS = secret\r\n";
  if (c.submission) {
    d.write(held, "");  // left by a run killed before its expansion wrote a line
  } else {
    d.write(held, waiting);
    d.write(d.dataFile(kesp2, "Kroll"), password);
  }
  // Held four seconds, well into the run (a start under Wine takes about one),
  // or past the wait.
  const pid_t holder = holdFile(d, held, c.share, c.letGo ? 4 : waitSeconds + 6);
  ASSERT_GT(holder, 0);

  simtest::Run run = c.submission ? d.submit(kesp2, flow.guiName, flow.guiText)
                                  : d.zeb({kesp2.server, "$kesp2$", firstSequence, "inst", "0", "513", "0"});
  EXPECT_EQ(simtest::finish(holder), 0) << TempDir::read(d.scratch("holder.out"));

  const std::string diagnostics = d.diagnostics();
  if (c.letGo) {
    ASSERT_EQ(run.status, 0) << run.out << run.err << diagnostics;
    const std::string next = c.submission ? flow.names.front() : "Kroll#KSRV01#41#ready";
    EXPECT_EQ(d.requestFiles(kesp2), std::vector<std::string>{next}) << diagnostics;
    return;
  }
  EXPECT_NE(run.status, 0) << diagnostics;
  EXPECT_EQ(d.requestFiles(kesp2),
            std::vector<std::string>{c.submission ? "Kroll#none#0#parsing" : flow.names.front()});
  EXPECT_NE(diagnostics.find(c.submission ? "ZEB0037 [F]" : "ZEB0043 [F]"), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("haring violation"), std::string::npos) << diagnostics;
  EXPECT_EQ(diagnostics.find("ZEB0012"), std::string::npos) << diagnostics;
  if (!c.submission) {
    EXPECT_EQ(TempDir::read(held), waiting) << "the waiting file is as it was";
    EXPECT_EQ(TempDir::read(d.dataFile(kesp2, "Kroll")), password) << "the data file stays";
  }
  EXPECT_TRUE(d.datagrams().empty()) << "the GUI is not told";
}

// A GUI file that another program holds without sharing its deletion past
// the wait: the requests run, the file stays, and the message log says it
// must not be submitted again.
TEST(HeldGuiFile, ThatCannotBeRemovedIsNamedInTheMessageLog) {
  if (!onWindows()) GTEST_SKIP() << "sharing modes: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  const std::string gui = writeHeldGuiFile(d);
  const pid_t holder = holdFile(d, gui, "r", 8);
  ASSERT_GT(holder, 0);

  simtest::Run run = d.zeb({"/REQUEST", hostPath(gui)});
  EXPECT_EQ(simtest::finish(holder), 0);
  EXPECT_EQ(run.status, 0) << d.diagnostics();
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vheld#none#0#ready"});
  EXPECT_TRUE(exists(gui));
  const std::string log = d.messageLog();
  EXPECT_NE(log.find("ZEB0052 [E] The submitted request file '" + hostPath(gui) + "' could not be removed: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("it must not be submitted again"), std::string::npos);
}

// GUI and rule files saved as UTF-8 with the byte-order mark: "lcpy" of
// "résumé.txt" makes that file (not "rÃ©sumÃ©.txt"), a program in the
// folder "Données" starts, and the request file, UTF-8 as well, is read
// back and rewritten by the runs. The names are UTF-8 on the Linux side,
// where Wine shows them as those characters; Wine's ANSI code page must
// hold "é" (1252 here): the run says so when it does not.
TEST(WindowsText, Utf8FilesNameFilesAndProgramsAsWritten) {
  if (!onWindows()) GTEST_SKIP() << "the ANSI code page: run with ZEB_E2E_WINDOWS set";
  const std::string mark = "\xEF\xBB\xBF";
  const std::string resume = "r\xC3\xA9sum\xC3\xA9.txt";
  const std::string donnees =
      "Donn\xC3\xA9"
      "es";
  Deployment d;
  d.write(d.kov() + "/src/" + resume, "CV\n");
  std::filesystem::create_directories(d.kov() + "/dst");
  std::filesystem::create_directories(d.kov() + "/" + donnees);
  std::filesystem::copy_file(holdBinary(), d.kov() + "/" + donnees + "/rec.exe");
  const std::string copy =
      "V N N null       lcpy " + hostPath(d.kov()) + "\\src\\%0 " + hostPath(d.kov()) + "\\dst\\%0";
  const std::string run = "V Q N null       lrun " + hostPath(d.kov()) + "\\" + donnees + "\\rec.exe";
  // Each request runs whatever the other's result ("N"): each shows its own.
  d.writeRules(mark + "[copy]\r\n" + copy + "\r\n[rec]\r\n" + run + "\r\n");

  simtest::Run submitted = d.submit(varnu, "Vtext", mark + "copy " + resume + "\r\nrec\r\n");
  if (d.diagnostics().find("ANSI code page cannot hold") != std::string::npos)
    GTEST_SKIP() << "Wine's ANSI code page cannot hold \"\xC3\xA9\": " << d.diagnostics();
  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err << d.diagnostics();
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vtext#none#0#ready"}) << d.diagnostics();
  EXPECT_EQ(TempDir::read(d.kov() + "/dst/" + resume), "CV\n") << d.diagnostics();
  EXPECT_FALSE(exists(d.kov() + "/dst/r\xC3\x83\xC2\xA9sum\xC3\x83\xC2\xA9.txt"));
  const std::string expanded = "; copy " + resume + "\r\n" + "V N N null       lcpy " + hostPath(d.kov()) +
                               "\\src\\" + resume + " " + hostPath(d.kov()) + "\\dst\\" + resume +
                               "\r\n; rec\r\nV Q N null       lrun " + hostPath(d.kov()) + "\\" + donnees +
                               "\\rec.exe\r\n";
  EXPECT_EQ(d.read(varnu, "Vtext#none#0#ready"),
            mark + "\r\n" + withStates(expanded, {{"done", "0"}, {"done", "0"}}));
}

// A UTF-8 line that the ANSI code page cannot hold (U+4E2D) or that is no
// UTF-8 is refused as a line: the GUI file with ZEB0006, kept; zeb --check
// names the rule file's.
TEST(WindowsText, Utf8LinesTheCodePageCannotHoldAreRefused) {
  if (!onWindows()) GTEST_SKIP() << "the ANSI code page: run with ZEB_E2E_WINDOWS set";
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string line;
    std::string why;
  } cases[] = {
      {"U+4E2D", "run \xE4\xB8\xAD.txt", "holds a character that the system's ANSI code page cannot hold"},
      {"ANSI bytes after the mark", "run r\xE9sum\xE9.txt", "holds bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Deployment d;
    d.writeRules("[run]\r\nV Q N null       lrun " + holdProgram() + " %0\r\n");
    const std::string gui = d.requests(varnu) + "/Vtext";
    d.write(gui, mark + c.line + "\r\n");
    simtest::Run submitted = d.zeb({"/REQUEST", hostPath(gui)});
    EXPECT_NE(submitted.status, 0);
    EXPECT_TRUE(exists(gui));
    EXPECT_NE(d.messageLog().find("ZEB0006"), std::string::npos) << d.messageLog();
    EXPECT_NE(d.diagnostics().find("line 1 of the GUI request file '" + hostPath(gui) + "' " + c.why),
              std::string::npos)
        << d.diagnostics();

    d.writeRules(mark + "[run]\r\nV Q N null       lrun " + holdProgram() + " " + c.line.substr(4) + "\r\n");
    Args check = zebCommand();
    check.push_back("--check");
    simtest::Run checked = simtest::run(check, d.environment());
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("request.rul:2: RuleFile: " + c.why), std::string::npos) << checked.out;
  }
}

// Such a GUI file submitted again, while it is still held and after it was
// let go, runs nothing a second time: the submission only removes it when it
// can, and says again that it must not be submitted when it cannot.
TEST(HeldGuiFile, ThatCannotBeRemovedRunsNothingWhenSubmittedAgain) {
  if (!onWindows()) GTEST_SKIP() << "sharing modes: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  const std::string gui = writeHeldGuiFile(d);
  const pid_t holder = holdFile(d, gui, "r", 15);
  ASSERT_GT(holder, 0);
  const std::string record = d.dataFile(varnu, "Vheld#none#0#submitted");
  auto count = [](const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };

  simtest::Run first = d.zeb({"/REQUEST", hostPath(gui)});
  ASSERT_EQ(first.status, 0) << d.diagnostics();
  EXPECT_TRUE(exists(record));
  simtest::Run whileHeld = d.zeb({"/REQUEST", hostPath(gui)});
  EXPECT_EQ(whileHeld.status, 255) << d.diagnostics();
  EXPECT_TRUE(exists(gui));
  EXPECT_EQ(count(d.messageLog(), "ZEB0052 [E]"), 2u) << d.messageLog();

  EXPECT_EQ(simtest::finish(holder), 0);
  simtest::Run letGo = d.zeb({"/REQUEST", hostPath(gui)});
  EXPECT_EQ(letGo.status, 255) << d.diagnostics();
  EXPECT_FALSE(exists(gui)) << "removed, not run";
  EXPECT_FALSE(exists(record));

  const std::string log = d.messageLog();
  EXPECT_EQ(count(log, "ZEB0011 [I]"), 1u) << log;
  EXPECT_EQ(count(log, "ZEB0006 [F]"), 2u) << log;
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vheld#none#0#ready"}) << log;
  EXPECT_NE(d.diagnostics().find("ran already as 'Vheld#none#0#parsing': its requests are not run again"),
            std::string::npos);
}

// A GUI file that another program holds without sharing it at all when the
// submission opens it: a hold that ends within LockWaitSeconds is waited out
// and the file runs; one that outlasts the wait ends the submission before
// anything ran (ZEB0006), the reason in a level-4 line, the GUI file kept.
TEST(HeldGuiFile, ThatCannotBeOpenedIsWaitedOutOrRefusedBeforeAnythingRuns) {
  if (!onWindows()) GTEST_SKIP() << "sharing modes: run with ZEB_E2E_WINDOWS set";
  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go within the wait" : "held past the wait");
    Deployment d;
    const int waitSeconds = letGo ? 40 : 2;
    d.writeSettings("LockWaitSeconds=" + std::to_string(waitSeconds) + "\r\n");
    d.writeRules("[run]\r\nV Q N null       lrun " + holdProgram() + "\r\n");
    const std::string gui = d.requests(varnu) + "/Vheld";
    d.write(gui, "run\r\n");
    const pid_t holder = holdFile(d, gui, "-", letGo ? 4 : waitSeconds + 6);
    ASSERT_GT(holder, 0);

    simtest::Run run = d.zeb({"/REQUEST", hostPath(gui)});
    EXPECT_EQ(simtest::finish(holder), 0);
    const std::string diagnostics = d.diagnostics();
    if (letGo) {
      EXPECT_EQ(run.status, 0) << diagnostics;
      EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vheld#none#0#ready"}) << diagnostics;
      EXPECT_FALSE(exists(gui));
      continue;
    }
    EXPECT_EQ(run.status, 255) << diagnostics;
    EXPECT_TRUE(d.requestFiles(varnu).empty()) << diagnostics;
    EXPECT_TRUE(exists(gui));
    EXPECT_NE(diagnostics.find("ZEB0006 [F]"), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("[F] ::expandGuiRequest()  cannot open GUI request file '" + hostPath(gui) + "': "),
              std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("haring violation"), std::string::npos) << diagnostics;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachHold, HeldFileTest,
    ::testing::Values(HeldCase{"ParsingFileSharedForReadingAndWritingLetGo", true, "rw", true},
                      HeldCase{"ParsingFileSharedForReadingAndWritingHeldOn", true, "rw", false},
                      HeldCase{"WaitingFileSharedForReadingLetGo", false, "r", true},
                      HeldCase{"WaitingFileSharedForReadingHeldOn", false, "r", false},
                      HeldCase{"WaitingFileNotSharedLetGo", false, "-", true},
                      HeldCase{"WaitingFileNotSharedHeldOn", false, "-", false}),
    [](const ::testing::TestParamInfo<HeldCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace e2e
