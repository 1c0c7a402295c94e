// SPDX-License-Identifier: Apache-2.0
// "zeb --check" on installations that real runs of zeb have used: clean, it
// says nothing; each problem an operator can make in zeb.ini, the rule file
// or the request folders is one line "FILE:LINE: KEY: problem"; it changes
// nothing and writes no trace or message log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

// Shared by the two Kesp2Name cases below, one with a value and one empty: both must give this
// same text after the key.
const char* const kesp2NameUnused =
    "no command uses it: the catalogue tool is always qdx.exe, which Kesp2Rexec runs on the Kesp2 server";

// Each test starts from a deployment that has had one Varnu rollout submitted, so the request
// folders, their temp folders, a waiting request file and the log and trace files in bin all exist
// before the check runs.
class Check : public ::testing::Test {
 protected:
  // Order matters: prepareRollout must set up the deployment before submit can write a request
  // file into it, and a non-zero submit status stops the test before any check runs.
  void SetUp() override {
    E2E_LINUX_ONLY("the checks are the same code in both builds; the Windows paths are not");
    prepareRollout(d);
    ASSERT_EQ(d.submit(varnu, "Vroll", varnuRollout().guiText).status, 0);
  }

  // zeb --check with the agent simulators along PATH, where the built-in
  // tool names "kesp" and "qdxrexec.exe" find them.
  simtest::Run check(bool simulatorsOnPath = true) const {
    // A copy of the deployment's environment, so the PATH entry added below changes only this one
    // run.
    Args env = d.environment();
    const char* path = std::getenv("PATH");
    // The simulator folder goes first so that its programs are found before any of the same name
    // further along PATH.
    if (simulatorsOnPath) env.push_back("PATH=" + std::string(ZEB_BINARY_DIR) + "/sim/bin:" + (path ? path : ""));
    // The check is zeb's own command with one more argument; check() and the environment above are
    // all that differ from an ordinary run.
    Args argv = zebCommand();
    argv.push_back("--check");
    return simtest::run(argv, env);
  }

  // Both files live in the deployment's bin folder; the expected lines below start with these
  // paths, so they must match the check's output byte for byte.
  std::string settings() const { return d.bin() + "/zeb.ini"; }
  std::string rules() const { return d.bin() + "/request.rul"; }

  Deployment d;
};

// Status 0 with nothing on either stream is the whole contract of a clean installation: any stray
// line, even on standard error, fails the test.
TEST_F(Check, ACleanInstallationSaysNothing) {
  simtest::Run run = check();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// A tool path with blanks is one program to a run, written bare or, as it
// once had to be, in double quotes: the check searches it the same way.
TEST_F(Check, ToolPathWithBlanksIsFoundBareOrQuoted) {
  // The simulator is copied under a folder whose name has a blank, so the path only works if the
  // check takes it as a single program path.
  const std::string tool = d.scratch("Agent Tools/kesp");
  std::filesystem::create_directories(d.scratch("Agent Tools"));
  std::filesystem::copy_file(simProgram("kesp"), tool);
  // First the bare path, then the same path in double quotes; the same value goes to both tool
  // arguments of writeSettings, and both forms must pass silently.
  for (const std::string& setting : {tool, "\"" + tool + "\""}) {
    d.writeSettings("", setting, setting);
    simtest::Run run = check();
    EXPECT_EQ(run.status, 0) << setting << run.out;
    EXPECT_EQ(run.out, "") << setting;
  }
}

TEST_F(Check, EachSettingProblemIsOneLineWithFileLineAndKey) {
  struct Case {
    std::string lines;     // added to section Options
    std::string expected;  // after "FILE:LINE: "
  };
  const Case cases[] = {
      {"GuiInetPrt=5000\r\n", "GuiInetPrt: unknown key: zeb does not read it"},
      {"GuiInetPort=70000\r\n", "GuiInetPort: out of range 0 to 65535: the default 0 is used"},
      {"GuiInetPort=udp\r\n", "GuiInetPort: not a number: the default 0 is used"},
      {"LockWaitSeconds=999999999999999999999\r\n",
       "LockWaitSeconds: out of range up to 86400: the default 60 is used"},
      {"ToolTimeoutSeconds=-60\r\n", "ToolTimeoutSeconds: out of range 0 to 604800: the default 0 is used"},
      {"CommandTimeoutSeconds=1h\r\n", "CommandTimeoutSeconds: not a number: the default 0 is used"},
      {"MessageLogMaxBytes=-1\r\n", "MessageLogMaxBytes: out of range 0 to 2147483647: the default 0 is used"},
      {"MessageLogKeep=1000\r\n", "MessageLogKeep: out of range 0 to 999: the default 5 is used"},
      {"MessageLogKeep=many\r\n", "MessageLogKeep: not a number: the default 5 is used"},
      {"TracePath=\r\n", "TracePath: the trace and message log go to the folder each run starts in"},
      {"ZebTermProc=\r\n", "ZebTermProc: empty value: the default is used"},
      {"ZebSeparator=*\r\n",
       "ZebSeparator: a wildcard cannot separate the fields of a request file's name: \"#\" is used"},
      {"ZebSeparator=/\r\n",
       "ZebSeparator: a path separator cannot separate the fields of a request file's name: \"#\" is used"},
      {"ZebSeparator=x\r\n",
       "ZebSeparator: a letter or digit cannot separate the fields of a request file's name: \"#\" is used"},
      {"ZebSeparator=%$\r\n", "ZebSeparator: only its first character, \"%\", is used"},
      {"TracePath=" + d.scratch("nowhere") + "\r\n",
       "TracePath: '" + d.scratch("nowhere") + "' is no folder: the trace and the message log are lost"},
      {"VarnuName=no-such-tool\r\n",
       "VarnuName: 'no-such-tool' names no executable program (searched as a run searches)"},
      {"Kesp2Rexec=" + rules() + "\r\n",
       "Kesp2Rexec: '" + rules() + "' names no executable program (searched as a run searches)"},
      {"nothing here\r\n", "nothing here: not a key=value line: zeb does not read it"},
      // Kept, but no command line names it, whatever its value.
      {"Kesp2Name=qdx.exe\r\n", "Kesp2Name: " + std::string(kesp2NameUnused)},
      {"kesp2name=\r\n", "kesp2name: " + std::string(kesp2NameUnused)},
  };
  // Each case rewrites zeb.ini from scratch, so no problem from an earlier case carries over;
  // every one must end the check with status 1.
  for (const Case& c : cases) {
    d.write(settings(), "[Options]\r\n" + c.lines);
    simtest::Run run = check();
    EXPECT_EQ(run.status, 1) << c.lines;
    EXPECT_EQ(run.out, settings() + ":2: " + c.expected + "\r\n") << c.lines;
  }

  // A zeb.ini line that zeb's line reader refuses ends every run.
  d.write(settings(), std::string("[Options]\r\nTrace\0Path=x\r\n", 25));
  // The length 25 is given so the embedded NUL is kept: 11 bytes for "[Options]\r\n" plus 14 for
  // "Trace\0Path=x\r\n". Without it the string would stop at the NUL.
  EXPECT_EQ(check().out, settings() + ":2: zeb.ini: holds a NUL byte: zeb ends with status 4 (ZEB0016)\r\n");
  d.write(settings(), std::string("[\0O\0p\0]\0", 8));
  EXPECT_EQ(
      check().out,
      settings() + ":0: zeb.ini: saved as UTF-16: save it as ANSI or UTF-8: zeb ends with status 4 (ZEB0016)\r\n");

  // A key given twice: the first counts, as in a run.
  d.write(settings(), "; comment\r\n[Options]\r\nGuiInetPort=1\r\nguiinetport=2\r\n");
  EXPECT_EQ(check().out, settings() + ":4: guiinetport: given again: only line 3 counts\r\n" + settings() +
                             ":3: GuiInetPort: set without GuiInetName: the GUI is never notified, and "
                             "every finished file ends with ZEB0003\r\n");

  // Half a GUI address.
  d.write(settings(), "[Options]\r\nGuiInetName=127.0.0.1\r\n");
  EXPECT_EQ(check().out, settings() +
                             ":2: GuiInetName: set without GuiInetPort: the GUI is never notified, and "
                             "every finished file ends with ZEB0003\r\n");
  // A port of 0 counts as no port: the message is the same as when GuiInetPort is absent.
  d.write(settings(), "[Options]\r\nGuiInetName=127.0.0.1\r\nGuiInetPort=0\r\n");
  EXPECT_EQ(check().out, settings() +
                             ":2: GuiInetName: set without GuiInetPort: the GUI is never notified, and "
                             "every finished file ends with ZEB0003\r\n");
  d.write(settings(), "[Option]\r\nTracePath=x\r\n");
  EXPECT_EQ(check().out, settings() + ":1: [Option]: zeb reads only section [Options]\r\n" + settings() +
                             ":0: [Options]: no such section: every setting has its default\r\n");
}

// The shipped zeb.ini sets no key: the built-in tools are what a run
// starts, and the check searches them too. An empty tool setting says that
// this site has no agent of that family: the check is then quiet.
TEST_F(Check, BuiltInToolsAreSearchedAndAnEmptyToolMeansNotUsedHere) {
  // The example zeb.ini that ships with the sources must pass silently when the simulators can be
  // found.
  d.write(settings(), TempDir::read(std::string(ZEB_SOURCE_DIR) + "/docs/examples/zeb.ini"));
  EXPECT_EQ(check().out, "") << "found along PATH";
  simtest::Run missing = check(false);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out,
            settings() +
                ":0: VarnuName: 'kesp' (the default) names no executable program (searched as a run "
                "searches): set the key, or set it empty where this agent is not used\r\n" +
                settings() +
                ":0: Kesp2Rexec: 'qdxrexec.exe' (the default) names no executable program (searched as "
                "a run searches): set the key, or set it empty where this agent is not used\r\n");
  // Setting both tool keys empty marks both agents as unused at this site, so the same search
  // without the simulators must now pass.
  d.write(settings(), "[Options]\r\nVarnuName=\r\nKesp2Rexec=\r\n");
  simtest::Run unused = check(false);
  EXPECT_EQ(unused.status, 0) << unused.out;
  EXPECT_EQ(unused.out, "");
}

TEST_F(Check, RuleFileProblems) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // 22 characters of fixed columns plus 1100 'x' give 1122 bytes, well past the 1023-byte limit
  // for a line with its line end.
  const std::string longLine = "V Q N null       lrun " + std::string(1100, 'x');
  // The explicit lengths keep the zero bytes: 8 for the FF FE mark and three two-byte characters,
  // and 32 for "[x]\r\n" (5) plus the 27-byte line with its NUL.
  const Case cases[] = {
      {"", rules() + ":0: RuleFile: empty: no GUI request gives a request line"},
      {std::string("\xFF\xFE[\0x\0]\0", 8),
       rules() + ":0: RuleFile: saved as UTF-16: save it as ANSI or UTF-8: every submission fails (ZEB0006)"},
      // Each line zeb's line reader refuses, as a run refuses it.
      {"[x]\r\n" + longLine + "\r\n",
       rules() + ":2: RuleFile: is longer than 1023 bytes with its line end: every submission fails (ZEB0006)"},
      {std::string("[x]\r\nV Q N null       lrun a\0b\r\n", 32),
       rules() + ":2: RuleFile: holds a NUL byte: every submission fails (ZEB0006)"},
      {"[x]\r\nV Q N null       lrun a\rrm -rf x\r\n",
       rules() + ":2: RuleFile: holds a carriage return that no line feed follows: save it with Windows or Unix "
                 "line ends: every submission fails (ZEB0006)"},
      {"[x]\r\n \xEF\xBB\xBFV Q N null       lrun a\r\n",
       rules() + ":2: RuleFile: holds a byte-order mark that is not the file's first bytes: save it as ANSI or "
                 "UTF-8: every submission fails (ZEB0006)"},
      {"V Q N null       lrun a\r\n", rules() + ":0: RuleFile: no section: every submission fails (ZEB0006)"},
      {"[x]\r\nV Q N null       lrun %A\r\n",
       rules() + ":2: [x]: \"%A\" is no placeholder (only lower-case letters are): it stays as written"},
      {"[x]\r\nV Q N null       lrun %%P and %1\r\n",
       rules() + ":2: [x]: \"%%P\": a variable's name has two letters or digits at least; this and every later "
                 "\"%%\" of the line stay as written"},
      {"[x]\r\nV Q N null  %0\r\n",
       rules() + ":2: [x]: a template of 23 characters or fewer keeps its placeholders as written: they reach no "
                 "parameter"},
      {"[x]\r\nV Q N null       lrun 100%\r\n",
       rules() + ":2: [x]: \"%\" at the end of the line is no placeholder"},
      // The fixed columns of a request line.
      {"[x]\r\nV Q N null lrun\r\n",
       rules() + ":2: [x]: shorter than 20 characters: no request, the run passes over it"},
      {"[x]\r\nV Q S null       lrun a\r\n",
       rules() + ":2: [x]: 'S' in column 5 is no action (N, Q, 1 to 9): a run that comes to take it ends with "
                 "ZEB0027"},
      {"[x]\r\nV 0 N null       lrun a\r\n",
       rules() + ":2: [x]: '0' in column 3 is no action (N, Q, 1 to 9): a run that comes to take it ends with "
                 "ZEB0027"},
      {"[x]\r\nV Q N null       mkdr a\r\n",
       rules() + ":2: [x]: 'mkdr' is no command of the Varnu agent (letter 'V'): a GUI file of that agent fails "
                 "there"},
      {"[x]\r\nK Q N null       sndf a %0\r\n",
       rules() + ":2: [x]: 'sndf' is no command of the Kesp2 agent (letter 'K'): a GUI file of that agent fails "
                 "there"},
      {"[x]\r\nV Q N null       lrun a\r\n[X]\r\nV Q N null       lrun b\r\n",
       rules() + ":3: [X]: named again: only the section of line 1 is used"},
  };
  // Each case replaces the whole rule file, and each must give exactly one line and status 1.
  for (const Case& c : cases) {
    d.writeRules(c.text);
    simtest::Run run = check();
    EXPECT_EQ(run.status, 1) << c.expected;
    EXPECT_EQ(run.out, c.expected + "\r\n");
  }
  // Every placeholder the expansion knows passes.
  d.writeRules("[x]\r\nV Q N null       lrun %0 %9 %a %z %all %%KOVPATH%\\bin \\\\host\r\n");
  EXPECT_EQ(check().out, "");

  std::filesystem::remove(rules());
  EXPECT_EQ(
      check().out,
      rules() + ":0: RuleFile: cannot be read: No such file or directory: every submission fails (ZEB0006)\r\n");
}

// The new topology has a requests folder but no temp folder below it, so only that one problem is
// expected.
TEST_F(Check, TopologyWithoutTempAndMissingInstallation) {
  std::filesystem::create_directories(d.kov() + "/topology/vdom_vsrv02/requests");
  simtest::Run run = check();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, d.kov() +
                         "/topology/vdom_vsrv02/requests:0: temp: missing: the credentials given with /U and "
                         "/P would not reach the termination runs\r\n");

  // The first entry of the deployment's environment is replaced by a bare name with no "="; the
  // expected line shows the check then finds KOVPATH not set. zebProgram() runs directly, without
  // check()'s PATH.
  Args env = d.environment();
  env[0] = "KOVPATH";
  simtest::Run unset = simtest::run({zebProgram(), "--check"}, env);
  EXPECT_EQ(unset.status, 1);
  EXPECT_EQ(unset.out, "KOVPATH:0: KOVPATH: not set: zeb ends with status 3 (ZEB0017)\r\n");

  // The settings file is deleted last; find() is used because other lines may come before the
  // zeb.ini one.
  std::filesystem::remove(settings());
  simtest::Run noIni = check();
  EXPECT_EQ(noIni.status, 1);
  EXPECT_NE(noIni.out.find(settings() + ":0: zeb.ini: cannot be read: No such file or directory: zeb ends with "
                                        "status 4 (ZEB0016)\r\n"),
            std::string::npos)
      << noIni.out;
}

// A callback looks for the lower-cased name of its topology: a folder
// with a capital is never found.
TEST_F(Check, TopologyFolderThatIsNotLowerCase) {
  // A temp folder is created too, so the capital letters are the only problem the check can
  // report.
  std::filesystem::create_directories(d.kov() + "/topology/vdom_VSRV02/requests/temp");
  simtest::Run run = check();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            d.kov() +
                "/topology/vdom_VSRV02:0: topology: not lower case: a callback looks for 'vdom_vsrv02', so "
                "no callback finds a file here (ZEB0007)\r\n");
}

// A temp folder that the account cannot write loses the credentials as a
// missing one does.
TEST_F(Check, TempFolderThatCannotBeWritten) {
  // Root ignores file modes, so the unwritable state below cannot be made for it.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string temp = d.requests(varnu) + "/temp";
  // Read and search permission only: the folder can still be listed but not written. The mode is
  // restored right after the run, before any expectation is checked.
  std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  simtest::Run run = check();
  std::filesystem::permissions(temp, std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, d.requests(varnu) +
                         ":0: temp: cannot be written: the credentials given with /U and /P would not reach the "
                         "termination runs\r\n");
}

// A message log or trace file that another account left (root, after a log
// rotation) takes none of this account's lines: named, each file.
TEST_F(Check, LogAndTraceFilesThatCannotBeWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  // Each file is made read-only by itself, so each run must name only that one file.
  for (const char* name : {"zeblog.txt", "zebtrace1.txt"}) {
    const std::string file = d.bin() + "/" + name;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    simtest::Run run = check();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, file + ":0: " + name +
                           ": cannot be written by this account: its runs lose these lines (said only on standard "
                           "error)\r\n");
  }
}

// The deliberate settings problem makes the check exit with status 1 while still reading the whole
// tree.
TEST_F(Check, ChangesNothingAndTakesNoLock) {
  d.writeSettings("GuiInetPort=70000\r\n");
  // Records the size (0 for anything that is not a regular file) and the last write time of every
  // entry under the KOV folder, so any file the check writes, grows or touches makes the snapshots
  // differ.
  auto snapshot = [this] {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.kov())) {
      files[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    }
    return files;
  };
  const auto before = snapshot();
  // The holder process writes this file; the check is started only once it exists, so it runs
  // while the holder is up with the waiting request file it was given.
  const std::string pidFile = d.scratch("holder.pid");
  // A run holds the waiting file: the check neither waits for it nor minds.
  pid_t holder =
      simtest::start({holdProgram(), "--lock", d.requests(varnu) + "/" + varnuRollout().names[0], pidFile},
                     d.scratch("holder.out"), d.environment());
  ASSERT_TRUE(simtest::eventually([&] { return exists(pidFile); }, 30));
  simtest::Run run = check();
  ::kill(holder, SIGKILL);
  // Reaps the killed holder before the KOV folder is compared, so only the check can account for a
  // difference.
  simtest::finish(holder);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(snapshot(), before);
  // Neither file may appear in the folder the test runs in: the check writes no trace and no
  // message log.
  EXPECT_FALSE(exists("jlog.out"));
  EXPECT_FALSE(exists("jtrace.out"));
}

}  // namespace
}  // namespace e2e
