// SPDX-License-Identifier: Apache-2.0
// What only the Windows build meets: KOVPATH as a drive path with its
// trailing backslash, backslashes in rule-file templates, and the agents'
// tools in a folder whose name has blanks. Run against zeb.exe under Wine.

#include <gtest/gtest.h>

#include <filesystem>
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

// Both agents' tools live in folders with blanks in their names, named in
// zeb.ini in double quotes; both roll-outs still reach "ready".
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

TEST(WindowsPaths, ToolsInAFolderWithBlanks) {
  if (!onWindows()) GTEST_SKIP() << "Windows paths: run with ZEB_E2E_WINDOWS set";
  Deployment d;
  prepareRollout(d);
  const std::string tools = d.scratch("Program Files/Agent Tools");
  std::filesystem::create_directories(tools);
  for (const char* name : {"kesp.exe", "qdxrexec.exe", "qdx.exe", "qdxproxy.exe"}) {
    std::filesystem::copy_file(simProgram(name), tools + "/" + name);
  }
  d.writeSettings("", "\"" + hostPath(tools + "/kesp.exe") + "\"",
                  "\"" + hostPath(tools + "/qdxrexec.exe") + "\"");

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
  // Every tool call went to the copies in the folder with blanks.
  const std::string diagnostics = d.diagnostics();
  EXPECT_NE(diagnostics.find("Agent Tools\\qdxrexec.exe\" E qdx.exe"), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("Agent Tools\\kesp.exe\" bld"), std::string::npos);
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

}  // namespace
}  // namespace e2e
