// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/tcommandlocalcopy.h"
#include "commands/tcommandlocaldelete.h"
#include "commands/tcommandlocalrun.h"
#include "commands/testprograms.h"
#include "support/fifo.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace fs = std::filesystem;

namespace {

String text(const std::string& s) { return String(s.c_str()); }

template <class Command>
TCommandResult run(const std::string& parameters, const char* name) {
  Command command(text(parameters), name, 0);
  return command.doExecute();
}

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void expectResult(const TCommandResult& r, int status, int returnCode) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.returnCode, returnCode);
  EXPECT_EQ(r.submitted, 0);
  EXPECT_EQ(r.sequenceNumber, 0);
  EXPECT_EQ(r.serverName, String());
}

// ---------------------------------------------------------------- lrun

TEST(TCommandLocalRunTest, ExitCodeDecidesTheStatus) {
  const struct {
    std::string parameters;
    int status;
    int returnCode;
  } cases[] = {
      {testProgram("exitwith") + " 0", statusSuccess, 0},
      {testProgram("exitwith") + " 4 \"some output\"", statusFailure, 4},
      // POSIX: signal 9 ends the program, a command error. Windows has no
      // such signal: the program exits with -9, and a negative exit code is
      // a failure code like any other, its low byte as on POSIX.
      {testProgram("exitwith") + " -9", portable::windows ? statusFailure : statusError,
       portable::windows ? 247 : -9},
      {testProgram("no-such-program") + " x", statusError, -1},
      {"", statusError, -1},
  };
  for (const auto& c : cases) {
    TraceFiles files;
    expectResult(run<TCommandLocalRun>(c.parameters, "lrun"), c.status, c.returnCode);
    bool failed =
        files.trace().find("[F] TCommandLocalRun::doExecute()  execution failed\r\n") != std::string::npos;
    EXPECT_EQ(failed, c.status == statusError) << c.parameters;
  }
}

TEST(TCommandLocalRunTest, ProgramAndArgumentsWithBlanksAreQuoted) {
  TempDir dir;
  std::string program = portable::program(dir.file("my programs/print args"));
  fs::create_directories(fs::path(program).parent_path());
  fs::copy_file(testProgram("printargs"), program);
  TraceFiles files;
  TCommandLocalRun command(text("\"" + program + "\" plain 'two words' \"\""), "lrun", 0);
  expectResult(command.doExecute(), statusSuccess, 0);
  std::string trace = files.trace();
  EXPECT_NE(trace.find("executing local file: \"" + program + "\" plain \"two words\" \"\"\r\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("exit code: 0\r\n"), std::string::npos);
  EXPECT_NE(files.log().find("Executing external program '\"" + program + "\" plain \"two words\" \"\"'"),
            std::string::npos);
}

// The program receives each argument as the request's split made it: the
// command line is written so that the C run time's split gives them back.
TEST(TCommandLocalRunTest, TheProgramGetsEveryArgumentWhole) {
  struct Case {
    const char* name;
    std::string parameters;  // after the program
    std::string recorded;    // record_args' line: fields joined by tabs, \\ and \t escaped
  };
  const Case cases[] = {
      {"a folder with a blank and a trailing backslash", "'C:\\dir with blank\\' next",
       "C:\\\\dir with blank\\\\\tnext"},
      {"an empty argument", "first '' last", "first\t\tlast"},
      {"a tab inside an argument", "'a\tb' c", "a\\tb\tc"},
      {"backslashes before a blank", "'x\\\\ y' z", "x\\\\\\\\ y\tz"},
      {"plain words", "one two", "one\ttwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string record = dir.file("record");
    portable::setEnv("RECORD_ARGS_FILE", record.c_str());
    TraceFiles files;
    expectResult(run<TCommandLocalRun>("\"" + testProgram("record_args") + "\" " + c.parameters, "lrun"),
                 statusSuccess, 0);
    portable::unsetEnv("RECORD_ARGS_FILE");
    EXPECT_EQ(TempDir::read(record), c.recorded + "\n");
  }
}

// ---------------------------------------------------------------- ldel

// dir/top holding the files a and b, the empty directory empty, and the
// directory full holding c.
std::string makeTree(const TempDir& dir) {
  dir.write("top/a", "1");
  dir.write("top/b", "2");
  dir.write("top/full/c", "3");
  fs::create_directories(dir.file("top/empty"));
  return dir.file("top");
}

TEST(TCommandLocalDeleteTest, ForceDeletesFilesAndEmptyDirectoriesInside) {
  TempDir dir;
  std::string top = makeTree(dir);
  TraceFiles files;
  expectResult(run<TCommandLocalDelete>(top + portable::separator + " force", "ldel"), statusSuccess, 0);
  EXPECT_FALSE(fs::exists(portable::join(top, "a")));
  EXPECT_FALSE(fs::exists(portable::join(top, "b")));
  EXPECT_FALSE(fs::exists(portable::join(top, "empty")));
  EXPECT_TRUE(fs::exists(portable::join(top, "full/c")));  // not empty: it and top remain
  EXPECT_TRUE(fs::exists(top));
  std::string trace = files.trace();
  EXPECT_NE(trace.find("deleting sub-entry '" + portable::join(top, "a") + "'\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("deleting sub-entry '" + portable::join(top, "full") + "'\r\n"), std::string::npos);
  EXPECT_NE(trace.find("deleting '" + top + "'\r\n"), std::string::npos);

  fs::remove(portable::join(top, "full/c"));
  expectResult(run<TCommandLocalDelete>(top + " force", "ldel"), statusSuccess, 0);
  EXPECT_FALSE(fs::exists(top));
}

TEST(TCommandLocalDeleteTest, WithoutForceOnlyTheNamedEntryGoes) {
  for (const char* option : {"", " FORCE", " -force", " forced"}) {
    TempDir dir;
    std::string top = makeTree(dir);
    expectResult(run<TCommandLocalDelete>(top + option, "ldel"), statusSuccess, 0);
    EXPECT_TRUE(fs::exists(portable::join(top, "a"))) << option;

    expectResult(run<TCommandLocalDelete>(portable::join(top, "a") + option, "ldel"), statusSuccess, 0);
    EXPECT_FALSE(fs::exists(portable::join(top, "a"))) << option;
    expectResult(run<TCommandLocalDelete>(portable::join(top, "empty") + option, "ldel"), statusSuccess, 0);
    EXPECT_FALSE(fs::exists(portable::join(top, "empty"))) << option;
  }
}

TEST(TCommandLocalDeleteTest, MissingPathSucceeds) {
  TempDir dir;
  expectResult(run<TCommandLocalDelete>(dir.file("missing") + " force", "ldel"), statusSuccess, 0);
  expectResult(run<TCommandLocalDelete>("", "ldel"), statusSuccess, 0);
}

// What stays, and why, shows in the trace; "ldel" still succeeds.
TEST(TCommandLocalDeleteTest, WhatStaysIsTracedWithItsReason) {
  TempDir dir;
  std::string top = makeTree(dir);
  TraceFiles files;
  expectResult(run<TCommandLocalDelete>(top, "ldel"), statusSuccess, 0);
  EXPECT_TRUE(fs::exists(top));
  EXPECT_NE(files.trace().find("[E] TCommandLocalDelete::doExecute()  cannot delete '" + top + "': "),
            std::string::npos)
      << files.trace();
}

TEST(TCommandLocalDeleteTest, QuotedPathWithBlanks) {
  TempDir dir;
  dir.write("a dir/f", "x");
  expectResult(run<TCommandLocalDelete>("\"" + dir.file("a dir") + "\" force", "ldel"), statusSuccess, 0);
  EXPECT_FALSE(fs::exists(dir.file("a dir")));
}

TEST(TCommandLocalDeleteTest, ForceRemovesLinksInsideAsLinks) {
  // A link to a directory and a dangling link are entries like any other;
  // neither the linked directory nor its contents are touched.
  TempDir dir;
  dir.write("elsewhere/keep", "k");
  dir.write("top/a", "1");
  MAKE_LINK_OR_SKIP(dir.file("elsewhere"), dir.file("top/to-dir"));
  MAKE_LINK_OR_SKIP(dir.file("nothing"), dir.file("top/dangling"));
  MAKE_LINK_OR_SKIP(dir.file("elsewhere/keep"), dir.file("top/to-file"));
  expectResult(run<TCommandLocalDelete>(dir.file("top") + " force", "ldel"), statusSuccess, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("top"))));
  EXPECT_EQ(TempDir::read(dir.file("elsewhere/keep")), "k");
}

TEST(TCommandLocalDeleteTest, DotDotIsResolvedAsTextBeforeTheWalk) {
  // "top/sub/.." names top itself: every entry of top goes, sub among them,
  // and so does top, whatever order the listing gives.
  const char* forms[] = {"top/sub/..", "top/sub/../", "top/./sub/../", "top/sub/x/../.."};
  for (const char* form : forms) {
    TempDir dir;
    for (const char* name : {"top/a", "top/b", "top/c", "top/d"}) dir.write(name, "1");
    fs::create_directories(dir.file("top/sub"));
    TraceFiles files;
    expectResult(run<TCommandLocalDelete>(dir.file(form) + " force", "ldel"), statusSuccess, 0);
    EXPECT_FALSE(fs::exists(dir.file("top"))) << form;
    EXPECT_NE(files.trace().find("deleting sub-entry '" + dir.file("top/sub") + "'\r\n"), std::string::npos)
        << form << "\n"
        << files.trace();
    EXPECT_NE(files.trace().find("deleting '" + dir.file("top") + "'\r\n"), std::string::npos) << form;
  }
}

// ---------------------------------------------------------------- lcpy

TEST(TCommandLocalCopyTest, CopiesIntoAMissingDirectoryChain) {
  for (size_t size : {size_t{0}, size_t{5000}}) {
    TempDir dir;
    std::string content;
    for (size_t i = 0; i < size; ++i) content.push_back(static_cast<char>(i * 7 % 256));
    std::string source = dir.write("source file.bin", content);
    std::string target = dir.file("new/deeper/target.bin");
    TraceFiles files;
    expectResult(run<TCommandLocalCopy>("\"" + source + "\" " + target, "lcpy"), statusSuccess, 0);
    EXPECT_EQ(TempDir::read(target), content);
    EXPECT_NE(files.trace().find("Copying '" + source + "' to '" + target + "'\r\n"), std::string::npos);
  }
}

TEST(TCommandLocalCopyTest, ReplacesAnExistingTarget) {
  TempDir dir;
  std::string source = dir.write("s", "new");
  std::string target = dir.write("t", "old and longer");
  expectResult(run<TCommandLocalCopy>(source + " " + target, "lcpy"), statusSuccess, 0);
  EXPECT_EQ(TempDir::read(target), "new");
  EXPECT_EQ((std::vector<std::string>{"s", "t"}), entriesOf(dir.path())) << "the copy took the target's name";
}

TEST(TCommandLocalCopyTest, WrongNumberOfArgumentsIsAnError) {
  for (const char* parameters : {"", "one", "one two three"}) {
    TraceFiles files;
    expectResult(run<TCommandLocalCopy>(parameters, "lcpy"), statusError, -1);
    EXPECT_NE(files.trace().find("[E] TCommandLocalCopy::doExecute()  invalid number of arguments\r\n"),
              std::string::npos);
  }
}

TEST(TCommandLocalCopyTest, FailuresAreReportedAndLeaveTheTargetAlone) {
  TempDir dir;
  std::string data(5000, 'd');
  std::string source = dir.write("source", data);
  std::string target = dir.write("target", "keep me");
  fs::create_directories(dir.file("a directory"));
  fs::create_hard_link(source, dir.file("hardlink"));
  const struct {
    std::string parameters;
    std::string traced;
  } cases[] = {
      {dir.file("missing") + " " + target, "[E] TCommandLocalCopy::doExecute()  cannot open source file '" +
                                               dir.file("missing") + "': " + portable::reason(ENOENT, 2) + "\r\n"},
      {"\"" + dir.file("a directory") + "\" " + target, "cannot open source file"},
      {source + " \"" + dir.file("a directory") + "\"",
       "[E] TCommandLocalCopy::doExecute()  cannot create target file '" + dir.file("a directory") +
           "': it is no regular file\r\n"},
      {source + " " + target + "/below", "cannot create target file"},  // a file is in the way
      // A device is refused before anything is written to it. Wine shows
      // the Unix /dev/full to a Windows program as a plain file in a folder
      // where the copy cannot take its name.
      {source + " /dev/full", portable::windows ? "[E] TCommandLocalCopy::doExecute()  cannot write target file "
                                                  "'/dev/full': " +
                                                      portable::reason(EACCES, 5) + "\r\n"
                                                : "[E] TCommandLocalCopy::doExecute()  target '/dev/full' is no "
                                                  "disk file\r\n"},
      // The same file under two names: copying would empty it.
      {source + " " + dir.path() + "/./source", "source and target are the same file '" + source + "'"},
      {source + " " + dir.file("hardlink"), "source and target are the same file '" + source + "'"},
      // Memory at address 0 cannot be read: the first block fails.
      {"/proc/self/mem " + dir.file("from-mem"), "cannot read source file '/proc/self/mem'"},
  };
  for (const auto& c : cases) {
    TraceFiles files;
    expectResult(run<TCommandLocalCopy>(c.parameters, "lcpy"), statusFailure, -1);
    EXPECT_NE(files.trace().find(c.traced), std::string::npos) << c.parameters << "\n" << files.trace();
    EXPECT_EQ(TempDir::read(target), "keep me");
    EXPECT_EQ(TempDir::read(source), data);
  }
}

#ifndef _WIN32
// A copy cut short (here by a file-size limit, as by a full disk) leaves no
// partial target: an existing one keeps its content, a missing one stays
// missing, and the partial copy beside it is gone.
TEST(TCommandLocalCopyTest, CopyCutShortLeavesNoPartialTarget) {
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists);
    TempDir dir;
    const std::string source = dir.write("source", std::string(100000, 's'));
    const std::string target = dir.file("target");
    if (targetExists) dir.write("target", "keep me");
    TraceFiles files;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 65536;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const TCommandResult result = run<TCommandLocalCopy>(source + " " + target, "lcpy");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    expectResult(result, statusFailure, -1);
    EXPECT_NE(files.trace().find("[E] TCommandLocalCopy::doExecute()  cannot write target file '" + target +
                                 "': " + portable::reason(EFBIG, 0)),
              std::string::npos)
        << files.trace();
    if (targetExists) {
      EXPECT_EQ(TempDir::read(target), "keep me");
      EXPECT_EQ((std::vector<std::string>{"source", "target"}), entriesOf(dir.path()));
    } else {
      EXPECT_EQ((std::vector<std::string>{"source"}), entriesOf(dir.path()));
    }
  }
}
#endif

}  // namespace

// The root stays when ".." is applied to it: the file named under the root
// goes, and nothing of the current folder.
TEST(TCommandLocalDeleteTest, DotDotAtTheRootStaysThere) {
  TempDir dir;
  TempDir current;
  const std::string victim = dir.write("victim", "1");
  const std::string inCurrent = current.write("victim", "1");
  const std::string path = dir.file("victim");
  const size_t root = portable::windows ? 3 : 1;  // "C:\" or "/"
  const std::string climbing = path.substr(0, root) + ".." + portable::separator + path.substr(root);
  const std::string previous = portable::currentDirectory();
  ASSERT_EQ(portable::changeDirectory(current.path().c_str()), 0);
  // Where the test's own folder is named so that it climbs to the current
  // folder, the relative remainder would name the decoy there.
  fs::create_directories(current.file(path.substr(root, path.size() - root - 7)));
  std::ofstream(current.file(path.substr(root))) << "decoy";
  TraceFiles files;
  expectResult(run<TCommandLocalDelete>(climbing, "ldel"), statusSuccess, 0);
  EXPECT_EQ(portable::changeDirectory(previous.c_str()), 0);
  EXPECT_FALSE(fs::exists(victim)) << files.trace();
  EXPECT_TRUE(fs::exists(inCurrent));
  EXPECT_TRUE(fs::exists(current.file(path.substr(root))));
}

// A ":" after the drive names an alternate stream on Windows: "lcpy" and
// "ldel" refuse such a path with an [E] line and fail before they touch a
// file. On Linux ":" is a name's character like any other.
TEST(TCommandLocalCopyTest, AColonAfterTheDriveIsRefusedOnWindows) {
  TempDir dir;
  const std::string source = dir.write("s.txt", "data");
  const std::string target = dir.write("f.txt", "old");
  const struct {
    bool copy;
    std::string parameters;
  } cases[] = {
      {true, source + " " + target + ":ads"},
      {true, source + ":ads " + target},
      {false, target + ":ads"},
  };
  for (const auto& c : cases) {
    TraceFiles files;
    const TCommandResult r =
        c.copy ? run<TCommandLocalCopy>(c.parameters, "lcpy") : run<TCommandLocalDelete>(c.parameters, "ldel");
    const bool refused =
        files.trace().find("' holds a ':' after the drive: no file of a folder is named so\r\n") !=
        std::string::npos;
    EXPECT_EQ(refused, portable::windows) << c.parameters << "\n" << files.trace();
    if (portable::windows) {
      EXPECT_EQ(r.status, statusFailure) << c.parameters;
      EXPECT_NE(files.trace().find("[E] "), std::string::npos);
      EXPECT_EQ(TempDir::read(target), "old");
    }
  }
}

// A program path without an extension: Windows' own start adds ".exe" to the
// whole name, and so does zeb (Linux has no extensions: the file is named so).
// Never to the piece of an unquoted path before its blank: a planted "my.exe"
// beside "my dir" does not run.
TEST(TCommandLocalRunTest, ProgramPathWithoutExtension) {
  TempDir dir;
  const std::string named = dir.file("my dir/rec prog");
  fs::create_directories(fs::path(named).parent_path());
  fs::copy_file(testProgram("exitwith"), portable::program(named));
  fs::copy_file(testProgram("exitwith"), dir.file("my.exe"));
  TraceFiles files;
  expectResult(run<TCommandLocalRun>("\"" + named + "\" 3", "lrun"), statusFailure, 3);
  expectResult(run<TCommandLocalRun>(named + " 4", "lrun"), statusError, -1);
  expectResult(run<TCommandLocalRun>(named, "lrun"), statusError, -1);
}

// Windows starts no program at a path of 260 characters or more: the start
// says so rather than "not found".
TEST(TCommandLocalRunTest, ProgramPathPastMaxPath) {
  TempDir dir;
  const std::string named = portable::program(dir.file(std::string(120, 'd') + "/" + std::string(150, 'p')));
  fs::create_directories(fs::path(named).parent_path());
  fs::copy_file(testProgram("exitwith"), named);
  ASSERT_GE(named.size(), 260u);
  TraceFiles files;
  const TCommandResult r = run<TCommandLocalRun>("\"" + named + "\" 3", "lrun");
  if (portable::windows) {
    expectResult(r, statusError, -1);
    EXPECT_NE(files.log().find("' could not be started: path too long\r\n"), std::string::npos) << files.log();
  } else {
    expectResult(r, statusFailure, 3);
  }
}

// Nor in a current folder of 260 characters or more: the start says so. Where
// the system lets no program stand in such a folder (Wine), there is nothing
// to run: ProgramSearchTest.StartableFolder holds the rule.
TEST(TCommandLocalRunTest, CurrentFolderPastMaxPath) {
  TempDir dir;
  const std::string deep = dir.file(std::string(120, 'd') + "/" + std::string(150, 'e'));
  fs::create_directories(deep);
  ASSERT_GE(deep.size(), 260u);
  const std::string saved = portable::currentDirectory();
  if (portable::changeDirectory(deep.c_str()) != 0) GTEST_SKIP() << "no current folder of " << deep.size();
  TraceFiles files;
  const TCommandResult r = run<TCommandLocalRun>(testProgram("exitwith") + " 3", "lrun");
  ASSERT_EQ(portable::changeDirectory(saved.c_str()), 0);
  if (portable::windows) {
    expectResult(r, statusError, -1);
    EXPECT_NE(files.log().find("' could not be started: path too long\r\n"), std::string::npos) << files.log();
  } else {
    expectResult(r, statusFailure, 3);
  }
}

// A device takes the bytes and keeps no file: a copy into one, or a delete
// of one, fails with an [E] line, as a device as the source does.
TEST(TCommandLocalCopyTest, ADeviceIsNoTarget) {
  TempDir dir;
  const std::string source = dir.write("s.txt", "data");
  std::vector<std::string> targets = {"/dev/null"};
  if (portable::windows) targets = {"NUL", "nul.txt", "COM1", "aux.log", dir.file("con.txt")};
  for (const std::string& target : targets) {
    TraceFiles files;
    expectResult(run<TCommandLocalCopy>(source + " " + target, "lcpy"), statusFailure, -1);
    EXPECT_NE(
        files.trace().find("[E] TCommandLocalCopy::doExecute()  target '" + target + "' is no disk file\r\n"),
        std::string::npos)
        << target << "\n"
        << files.trace();
  }
}

TEST(TCommandLocalDeleteTest, ADeviceIsNotDeleted) {
  TempDir dir;
  std::string target = "NUL";
#ifndef _WIN32
  // A FIFO of the test's own stands for a device node here.
  target = dir.file("fifo");
  ASSERT_TRUE(makeFifo(target));
#endif
  TraceFiles files;
  expectResult(run<TCommandLocalDelete>(target, "ldel"), statusFailure, -1);
  EXPECT_NE(files.trace().find("[E] TCommandLocalDelete::doExecute()  '" + target + "' is no disk file\r\n"),
            std::string::npos)
      << files.trace();
  if (!portable::windows) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(target)));
  }
}
