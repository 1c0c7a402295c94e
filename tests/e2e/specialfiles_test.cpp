// SPDX-License-Identifier: Apache-2.0
// A FIFO, a device or a directory where zeb expects one of its files is
// refused at once: the run goes on, or fails as it does for a file that
// cannot be opened, and never waits for a writer or a reader that will not
// come.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "support/skippedcases.h"

namespace e2e {
namespace {

// How each kind of special file is put in place of a path.
void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path; }
void makeDirectory(const std::string& path) { std::filesystem::create_directories(path); }
void makeDevice(const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }

struct Case {
  const char* name;
  std::function<void(const Deployment&)> place;
  int status;                   // zeb's exit status
  const char* message;          // expected in the message log, or null
  const char* requestFile;      // the request file's name afterwards, or null
  const char* error = nullptr;  // expected on standard error, or null
};

TEST(SpecialFiles, AreRefusedAtOnce) {
  using Place = std::function<void(const Deployment&)>;
  auto in = [](const char* relative, void (*make)(const std::string&)) -> Place {
    return [=](const Deployment& d) {
      std::filesystem::remove(d.kov() + "/" + relative);
      make(d.kov() + "/" + relative);
    };
  };
  auto bothTraces = [](void (*make)(const std::string&)) -> Place {
    return [=](const Deployment& d) {
      make(d.bin() + "/zebtrace1.txt");
      make(d.bin() + "/zebtrace2.txt");
    };
  };
  // A zeb.ini that cannot be read ends the run as a missing one does
  // (status 4, ZEB0016 in the current folder's jlog.out): the built-in
  // defaults would run with settings that are not the operator's.
  const Case cases[] = {
      {"trace FIFOs", bothTraces(makeFifo), 0, "ZEB0011", "Vjob#none#0#ready"},
      {"trace directories", bothTraces(makeDirectory), 0, "ZEB0011", "Vjob#none#0#ready"},
      {"log FIFO", in("bin/zeblog.txt", makeFifo), 0, nullptr, "Vjob#none#0#ready"},
      {"log directory", in("bin/zeblog.txt", makeDirectory), 0, nullptr, "Vjob#none#0#ready"},
      // A device takes the lines and keeps none: refused as a FIFO is, the
      // loss said once on standard error.
      {"trace devices", bothTraces(makeDevice), 0, "ZEB0011", "Vjob#none#0#ready", "zebtrace"},
      {"log device", in("bin/zeblog.txt", makeDevice), 0, nullptr, "Vjob#none#0#ready", "zeblog.txt"},
      {"rule file FIFO", in("bin/request.rul", makeFifo), 255, "ZEB0006", nullptr},
      {"rule file device", in("bin/request.rul", makeDevice), 255, "ZEB0006", nullptr},
      {"rule file directory", in("bin/request.rul", makeDirectory), 255, "ZEB0006", nullptr},
      {"zeb.ini FIFO", in("bin/zeb.ini", makeFifo), 4, "ZEB0016", nullptr},
      {"zeb.ini device", in("bin/zeb.ini", makeDevice), 4, "ZEB0016", nullptr},
      {"zeb.ini directory", in("bin/zeb.ini", makeDirectory), 4, "ZEB0016", nullptr},
  };
  SkippedCases skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Windows has directories, but no FIFOs or device files among its files.
    const std::string name = c.name;
    if (onWindows() && name.find("directory") == std::string::npos &&
        name.find("directories") == std::string::npos) {
      skipped.add(name, "Windows has no FIFOs or device files");
      continue;
    }
    Deployment d;
    d.writeRules("[run]\r\nV N N null       lrun %all\r\n");
    d.write(d.requests(varnu) + "/Vjob", "run " + holdProgram() + "\r\n");
    c.place(d);
    // In a folder of its own: what zeb writes before its log is placed goes
    // to jlog.out there.
    const std::string cwd = d.scratch("cwd");
    std::filesystem::create_directories(cwd);
    Args argv{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", cwd, "/usr/bin/timeout", "30"};
    for (const std::string& a : zebCommand()) argv.push_back(a);
    argv.insert(argv.end(), {"/REQUEST", hostPath(d.requests(varnu) + "/Vjob")});
    simtest::Run run = simtest::run(argv, d.environment());
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.message != nullptr) {
      const std::string logs = d.messageLog() + TempDir::read(cwd + "/jlog.out");
      EXPECT_NE(logs.find(c.message), std::string::npos) << logs;
    }
    if (c.error != nullptr) {
      EXPECT_NE(run.err.find(std::string("zeb: cannot write to '")), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    std::vector<std::string> files = d.requestFiles(varnu);
    if (c.requestFile != nullptr) {
      EXPECT_EQ(files, std::vector<std::string>{c.requestFile});
    } else {
      EXPECT_TRUE(files.empty());
    }
  }
  REPORT_SKIPPED_CASES(skipped);
}

// The GUI's file that is a FIFO fails the submission (ZEB0006); a FIFO
// under a waiting file's name is no regular file, and the termination
// search passes it over (ZEB0007) without opening it.
TEST(SpecialFiles, AsTheRequestFileFailTheRun) {
  E2E_LINUX_ONLY("Windows has no FIFOs");
  Deployment d;
  d.writeRules("[run]\r\nV N N null       lrun %all\r\n");
  std::string gui = d.requests(varnu) + "/Vjob";
  makeFifo(gui);
  simtest::Run submitted =
      simtest::run({"/usr/bin/timeout", "30", zebProgram(), "/REQUEST", gui}, d.environment());
  EXPECT_EQ(submitted.status, 255) << submitted.out << submitted.err;
  EXPECT_NE(d.messageLog().find("ZEB0006"), std::string::npos) << d.messageLog();

  std::string waiting = d.requests(kesp2) + "/Kjob#KSRV01#42#send";
  makeFifo(waiting);
  d.writeSettings("CallbackWaitSeconds=1\r\n");
  simtest::Run completed = simtest::run(
      {"/usr/bin/timeout", "30", zebProgram(), "KSRV01", "$kesp2$", "42", "x", "0", "513", "0"}, d.environment());
  EXPECT_EQ(completed.status, 255) << completed.out << completed.err;
  EXPECT_NE(d.messageLog().find("ZEB0007"), std::string::npos) << d.messageLog();
  EXPECT_NE(d.diagnostics().find("'Kjob#KSRV01#42#send' is no regular file, passed over"), std::string::npos);
}

}  // namespace
}  // namespace e2e
