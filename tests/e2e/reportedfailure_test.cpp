// SPDX-License-Identifier: Apache-2.0
// Failures of the system's own calls reach the operator: a full disk during
// the expansion, a refused final rename, a data file that stays, a GUI that
// cannot be told, a trace that cannot be written. None of them is reported
// as success.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "support/skippedcases.h"

namespace e2e {
namespace {

// A small file system mounted on a folder for the length of a test; the
// folder's former entries are hidden meanwhile. Mounting needs root.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, const char* options) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Makes the file system read-only: nothing on it can be removed.
  bool freeze() const { return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  long long freeBytes() const {
    struct statvfs s;
    return ::statvfs(folder_.c_str(), &s) == 0 ? static_cast<long long>(s.f_bavail) * s.f_bsize : -1;
  }
  // Fills the file system until the given number of bytes is left.
  void fillUntil(long long left) const {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string page(4096, 'x');
    while (freeBytes() > left) {
      filler.write(page.data(), static_cast<std::streamsize>(page.size()));
      filler.flush();
    }
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// A GUI file of 60 requests, each a program that leaves a mark when it runs;
// its expansion is far longer than one page.
std::string sixtyRequests(const std::string& marks) {
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    text += "run /usr/bin/touch " + marks + "/ran" + std::to_string(i) + " --mode=dry-run\r\n";
  }
  return text;
}

const char* const runRules = "[run]\r\nV N N null       lrun %all\r\n";

// The expansion runs out of room: it fails with ZEB0006, the GUI's file
// stays, nothing runs, and no part of the request file is left to be taken
// for a whole one.
void expectFailedExpansion(const Deployment& d, const simtest::Run& run, const std::string& marks) {
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_NE(d.messageLog().find("ZEB0006 [F]"), std::string::npos) << d.messageLog();
  EXPECT_EQ(d.messageLog().find("ZEB0011"), std::string::npos) << d.messageLog();
  EXPECT_TRUE(exists(d.requests(varnu) + "/Vjob")) << "the GUI's file is kept";
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_empty(marks)) << "no request ran";
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{});
}

TEST(FullDisk, FailsTheExpansion) {
  E2E_LINUX_ONLY("the request folder is a Linux file system mounted for the test");
  struct Case {
    const char* what;
    long long freeBytes;
  };
  const Case cases[] = {{"one free page", 4096}, {"no free page", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deployment d;
    d.writeRules(runRules);
    const std::string marks = d.scratch("marks");
    std::filesystem::create_directories(marks);
    SmallFileSystem disk(d.requests(varnu), "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system here (needs root): " << std::strerror(errno);
    std::filesystem::create_directories(d.requests(varnu) + "/temp");
    d.write(d.requests(varnu) + "/Vjob", sixtyRequests(marks));
    disk.fillUntil(c.freeBytes);
    expectFailedExpansion(d, d.zeb({"/REQUEST", d.requests(varnu) + "/Vjob"}), marks);
  }
}

// The same fault without a mount: a file-size limit of 4096 bytes cuts the
// request file's writes as a full disk does (the trace, already longer, is
// lost and said so on standard error).
TEST(FullDisk, FileSizeLimitFailsTheExpansion) {
  E2E_LINUX_ONLY("the limit is a Linux resource limit");
  Deployment d;
  d.writeRules(runRules);
  const std::string marks = d.scratch("marks");
  std::filesystem::create_directories(marks);
  d.write(d.requests(varnu) + "/Vjob", sixtyRequests(marks));
  Args argv{"/bin/sh",    "-c",       "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"",
            zebProgram(), "/REQUEST", d.requests(varnu) + "/Vjob"};
  expectFailedExpansion(d, simtest::run(argv, d.environment()), marks);
}

// A GUI file or rule file whose reads fail (EIO) is not taken for a short
// one: the expansion fails with ZEB0006 and the trace gives the reason.
TEST(UnreadableInput, FailsTheExpansion) {
  E2E_LINUX_ONLY("the unreadable file is Linux's /proc/self/mem");
  struct Case {
    const char* what;
    bool guiFile;  // else the rule file
  };
  const Case cases[] = {{"GUI file", true}, {"rule file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deployment d;
    const std::string marks = d.scratch("marks");
    std::filesystem::create_directories(marks);
    const std::string gui = d.requests(varnu) + "/Vjob";
    const std::string unreadable = c.guiFile ? gui : d.bin() + "/request.rul";
    if (c.guiFile) {
      d.writeRules(runRules);
    } else {
      d.write(gui, sixtyRequests(marks));
    }
    std::filesystem::create_symlink("/proc/self/mem", unreadable);
    expectFailedExpansion(d, d.zeb({"/REQUEST", gui}), marks);
    const std::string said = "line 1 of the " + std::string(c.guiFile ? "GUI request" : "rule") + " file '" +
                             unreadable + "' could not be read: Input/output error";
    EXPECT_NE(d.diagnostics().find(said), std::string::npos) << d.diagnostics();
  }
}

// A request file whose final name is taken (a second submission of one
// name, an old finished file) keeps its name: the run fails with the
// system's reason, the GUI is not told and the data file stays.
TEST(RefusedRename, FailsTheRun) {
  Deployment d;
  d.writeRules(runRules);
  const std::string old = d.requests(varnu) + "/Vjob#none#0#ready";
  d.write(old, "V N N done     0 lrun old\r\n");
  simtest::Run run = d.submit(varnu, "Vjob", "run " + holdProgram() + "\r\n", {"/U", "admin", "/P", "secret"});

  EXPECT_EQ(run.status, 255) << run.out << run.err;
  const std::string parsing = d.requests(varnu) + "/Vjob#none#0#parsing";
  EXPECT_EQ(d.requestFiles(varnu), (std::vector<std::string>{"Vjob#none#0#parsing", "Vjob#none#0#ready"}));
  EXPECT_EQ(d.read(varnu, "Vjob#none#0#ready"), "V N N done     0 lrun old\r\n");
  const std::string log = d.messageLog();
  EXPECT_NE(log.find("ZEB0037 [F] The request file '" + hostPath(parsing) + "' could not be renamed to '" +
                     hostPath(old) + "': "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("ZEB0014"), std::string::npos) << log;
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{});
  EXPECT_TRUE(exists(d.dataFile(varnu, "Vjob"))) << "the file has not finished: its data file stays";
}

// A data file that cannot be removed keeps the password on the disk: the
// operator is told, for it and for a killed save's leftover, and the run
// still ends as it did.
TEST(DataFileRemoval, FailureIsLogged) {
  E2E_LINUX_ONLY("the data folder is a Linux file system mounted read-only for the test");
  Deployment d;
  d.writeRules(runRules);
  SmallFileSystem temp(d.requests(varnu) + "/temp", "size=64k");
  if (!temp.mounted()) GTEST_SKIP() << "cannot mount a file system here (needs root): " << std::strerror(errno);
  const std::string data = d.dataFile(varnu, "Vjob");
  d.write(data, "[env]\r\nWYVPASS = secret\r\n");
  d.write(data + ".4242.tmp", "[env]\r\nWYVPASS = secret\r\n");
  ASSERT_TRUE(temp.freeze()) << std::strerror(errno);

  simtest::Run run = d.submit(varnu, "Vjob", "run " + holdProgram() + "\r\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vjob#none#0#ready"});
  const std::string log = d.messageLog();
  for (const std::string& path : {data, data + ".4242.tmp"}) {
    EXPECT_NE(
        log.find("ZEB0038 [E] The request data file '" + path + "' could not be removed: Read-only file system"),
        std::string::npos)
        << log;
  }
  EXPECT_EQ(d.datagrams(), std::vector<std::string>{notification()});
}

// A GUI host that does not resolve: ZEB0015 is written before the send, and
// the failed look-up follows with the resolver's reason.
TEST(Notification, FailedLookUpIsLogged) {
  Deployment d;
  d.writeRules(runRules);
  d.write(d.bin() + "/zeb.ini", "[Options]\r\nGuiInetName=no-such-host.invalid\r\nGuiInetPort=9\r\n");
  simtest::Run run = d.submit(varnu, "Vjob", "run " + holdProgram() + "\r\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string log = d.messageLog();
  const size_t sending = log.find("ZEB0015 [I] Sending notification packet to GUI at 'no-such-host.invalid'");
  const size_t failed = log.find("ZEB0040 [E] The notification packet could not be sent to the GUI: ");
  EXPECT_NE(sending, std::string::npos) << log;
  EXPECT_NE(failed, std::string::npos) << log;
  EXPECT_LT(sending, failed) << log;
}

// A trace folder that does not exist loses every trace and log line: the
// first loss is said once on standard error, and the run ends as it would.
TEST(LostTrace, IsSaidOnceOnStandardError) {
  Deployment d;
  d.writeRules(runRules);
  const std::string missing = d.scratch("no-such-folder");
  d.writeSettings("TracePath=" + hostPath(missing) + "\r\n");
  simtest::Run run = d.submit(varnu, "Vjob", "run " + holdProgram() + "\r\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vjob#none#0#ready"});
  const std::string said = "zeb: cannot write to '" + hostPath(missing);
  const size_t first = run.err.find(said);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(said, first + 1), std::string::npos) << run.err;
  // The system's words for a missing folder (Wine's for ERROR_PATH_NOT_FOUND).
  EXPECT_NE(run.err.find(onWindows() ? "Path not found" : "No such file or directory"), std::string::npos)
      << run.err;
}

// A program that cannot start: its reason follows ZEB0034, and the request
// fails as for the result -1.
TEST(ProgramStart, ReasonFollowsTheCommandLine) {
  struct Case {
    const char* what;
    const char* name;    // a missing file, or a plain text file
    bool made;           // whether the file exists
    const char* reason;  // the system's words on Linux
  };
  const Case cases[] = {
      {"missing", "no-such-program", false, "No such file or directory"},
      {"not executable", "plain", true, "Permission denied"},
  };
  SkippedCases skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (onWindows() && c.made) {
      skipped.add(c.what, "Windows has no execute permission");
      continue;
    }
    Deployment d;
    d.writeRules(runRules);
    if (c.made) d.write(d.scratch(c.name), "not a program\n");
    const std::string program = hostPath(d.scratch(c.name));
    simtest::Run run = d.submit(varnu, "Vjob", "run " + program + "\r\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vjob#none#0#failed"});
    const std::string log = d.messageLog();
    const size_t started = log.find("ZEB0034 [I] Executing external program '" + program + "'");
    const size_t failed = log.find("ZEB0039 [E] The external program '" + program +
                                   "' could not be started: " + (onWindows() ? "" : c.reason));
    const size_t ended = log.find("ZEB0035 [I] Result of external program execution is -1");
    EXPECT_NE(started, std::string::npos) << log;
    EXPECT_NE(failed, std::string::npos) << log;
    EXPECT_LT(started, failed) << log;
    EXPECT_LT(failed, ended) << log;
  }
  REPORT_SKIPPED_CASES(skipped);
}

// The same for an agent's tool.
TEST(ProgramStart, AgentToolThatCannotStart) {
  Deployment d;
  d.writeRules("[inst]\r\nV Q N null       inst %0 force %1\r\n");
  const std::string tool = hostPath(d.scratch("no-such-kesp"));
  d.writeSettings("", tool);
  simtest::Run run = d.submit(varnu, "Vjob", "inst editor-2.1 WKS017\r\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(d.messageLog().find("ZEB0039 [E] The external program '" + tool + "' could not be started: "),
            std::string::npos)
      << d.messageLog();
}

}  // namespace
}  // namespace e2e
