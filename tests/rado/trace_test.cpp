// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/jprocess.h"
#include "commands/jruntime.h"
#include "commands/testprograms.h"
#include "rado/jstring.h"
#include "rado/trace.h"
#include "rado/tracefiles.h"
#include "support/fifo.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/tempdir.h"

namespace {

// Points the trace and the log into a fresh directory and puts the
// process-wide settings back afterwards.
class TraceTest : public ::testing::Test {
 protected:
  TraceTest()
      : savedTrace_(Trace::tracePath()), savedLog_(Trace::logPath()), savedThreshold_(Trace::traceThreshold()) {
    tracePath = dir.file("trace.txt");
    logPath = dir.file("log.txt");
    Trace::setTracePath(String(tracePath.c_str()));
    Trace::setLogPath(String(logPath.c_str()));
    Trace::setTraceThreshold(1);
  }
  ~TraceTest() override {
    Trace::setTracePath(savedTrace_);
    Trace::setLogPath(savedLog_);
    Trace::setTraceThreshold(savedThreshold_);
    Trace::setLogRotation(0, 5);
  }

  // The lines of a file without their time stamps; every line must start
  // with one and end with CR LF.
  static std::vector<std::string> linesOf(const std::string& path) {
    std::string all = TempDir::read(path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "line without CR LF: " << all.substr(start);
      if (end == std::string::npos) break;
      std::string line = all.substr(start, end - start);
      EXPECT_TRUE(isStamped(line)) << line;
      lines.push_back(line.size() >= 20 ? line.substr(20) : line);
      start = end + 2;
    }
    return lines;
  }
  // "MM/DD/YYYY HH:MM:SS " in front.
  static bool isStamped(const std::string& line) {
    const std::string pattern = "99/99/9999 99:99:99 ";
    if (line.size() < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
      bool ok = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == pattern[i];
      if (!ok) return false;
    }
    return true;
  }
  std::vector<std::string> traceLines() const { return linesOf(tracePath); }
  std::vector<std::string> logLines() const { return linesOf(logPath); }

  TempDir dir;
  std::string tracePath;
  std::string logPath;

 private:
  String savedTrace_;
  String savedLog_;
  int savedThreshold_;
};

using Lines = std::vector<std::string>;

TEST_F(TraceTest, LineCarriesStampTagScopeAndText) {
  {
    Trace trace("TRequestFile::readRequest");
    trace << "request path: " << String("/kov/requests") << "\n";
  }
  EXPECT_EQ(traceLines(), Lines({"[I] TRequestFile::readRequest()  request path: /kov/requests"}));

  // The stamp is the local time of the write.
  std::string all = TempDir::read(tracePath);
  std::time_t now = std::time(nullptr);
  const std::tm local = portable::localTime(now);
  char year[8];
  std::strftime(year, sizeof year, "%Y", &local);
  EXPECT_EQ(all.substr(6, 4), year);
}

TEST_F(TraceTest, EnterAndExitOnlyAtThresholdZero) {
  { Trace trace("::doExecute"); }
  EXPECT_FALSE(std::filesystem::exists(tracePath));

  Trace::setTraceThreshold(0);
  {
    Trace trace("::doExecute");
    trace << "working\n";
  }
  EXPECT_EQ(traceLines(),
            Lines({"[I] ::doExecute()  >> ENTER", "[I] ::doExecute()  working", "[V] ::doExecute()  << EXIT"}));
}

TEST_F(TraceTest, NameWithParenthesisAndNamelessScopes) {
  Trace::setTraceThreshold(0);
  { Trace trace("TFoo::bar(int)"); }
  {
    Trace nameless(nullptr);
    nameless << "plain\n";
  }
  {
    Trace empty("");
    empty << "also plain\n";
  }
  EXPECT_EQ(traceLines(),
            Lines({"[I] TFoo::bar(int)  >> ENTER", "[V] TFoo::bar(int)  << EXIT", "[I] plain", "[I] also plain"}));
}

TEST_F(TraceTest, NarrowLineFeedsEndTheLineOnce) {
  {
    Trace trace(nullptr);
    trace << "a\nb\n";
    trace << "one"
          << "\n\n";
    trace << "\n";  // nothing pending: no line
  }
  EXPECT_EQ(traceLines(), Lines({"[I] ab", "[I] one"}));
}

TEST_F(TraceTest, StringLineFeedDoesNotEndTheLine) {
  Trace trace(nullptr);
  trace << String("x\ny") << String("z");
  EXPECT_FALSE(std::filesystem::exists(tracePath));
  trace << "\n";
  EXPECT_EQ(traceLines(), Lines({"[I] xyz"}));
}

TEST_F(TraceTest, ManyLineFeedsInAStringGoInOnePass) {
  // Child output with line feeds only is one long String on Windows; the
  // narrow line feed that ends it removes all of them.
  std::string chunk = "one line\n";
  std::string text;
  for (int i = 0; i < 20000; ++i) text += chunk;
  std::string expected = "[I] ";
  for (int i = 0; i < 20000; ++i) expected += "one line";
  {
    Trace trace(nullptr);
    trace << String(text.c_str()) << "\n";
  }
  EXPECT_EQ(traceLines(), Lines({expected}));
}

// How the characters of a line become bytes: one byte each, and a character
// above 255 anywhere leaves nothing of the line but its time stamp.
TEST_F(TraceTest, CharactersBecomeOneByteEach) {
  const char16_t wide[] = {u'a', u'\x263a', u'b', 0};
  const char16_t high[] = {u'\xe9', u'\xff', 0};
  std::string longText(3000, 'L');
  {
    Trace trace("AVeryLongClassNameThatFillsMostOfALine::andAnOperationWithALongNameAsWell");
    trace << "x" << String(wide) << "y\n";
    trace << String(high) << "\n";
    // A line feed that came in a String ends the line with the next narrow text.
    trace << String("f\n") << "g";
    trace << longText.c_str() << String(longText.c_str()) << "\n";
  }
  const std::string scope = "AVeryLongClassNameThatFillsMostOfALine::andAnOperationWithALongNameAsWell()  ";
  EXPECT_EQ(traceLines(),
            Lines({"", "[I] " + scope + "\xe9\xff", "[I] " + scope + "fg", "[I] " + scope + longText + longText}));
}

TEST_F(TraceTest, NumbersFollowTheRadix) {
  {
    Trace trace(nullptr);
    trace << -5 << " " << Trace::hex << -5 << " " << 255 << Trace::endl;
    trace << Trace::bin << 5 << " " << Trace::oct << 8 << " " << Trace::dec << -7 << "\n";
    trace.manipulate(Trace::hex).manipulate(99) << 31 << "\n";
    // A new line starts in radix 10 again.
    trace << 31 << "\n";
  }
  EXPECT_EQ(traceLines(), Lines({"[I] -5 fffffffb ff", "[I] 101 10 -7", "[I] 1f", "[I] 31"}));
}

TEST_F(TraceTest, LevelsAndThreshold) {
  Trace::setTraceThreshold(0);
  {
    Trace trace(nullptr);
    for (int level = 0; level <= 5; ++level) trace.setLevel(level) << "level " << level << "\n";
    trace.setLevel(Trace::levelError) << "ends with the scope";
  }
  EXPECT_EQ(traceLines(), Lines({"[V] level 0", "[I] level 1", "[W] level 2", "[E] level 3", "[F] level 4",
                                 "[L] level 5", "[E] ends with the scope"}));

  std::filesystem::remove(tracePath);
  EXPECT_EQ(Trace::setTraceThreshold(3), 0);
  {
    Trace trace(nullptr);
    for (int level = 0; level <= 5; ++level) trace.setLevel(level) << "level " << level << "\n";
  }
  EXPECT_EQ(traceLines(), Lines({"[E] level 3", "[F] level 4", "[L] level 5"}));
  EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(TraceTest, ResultLineConvention) {
  {
    Trace trace("TRequest::parse");
    trace.setLevel(Trace::defaultLevel) << "== RETURN: " << 4 << Trace::endl;
  }
  EXPECT_EQ(traceLines(), Lines({"[I] TRequest::parse()  == RETURN: 4"}));
}

TEST_F(TraceTest, LogMessageWritesOneUntaggedLogLine) {
  logMessage("ZEB0011 [I] Request file has been successfully executed");
  logMessage("ZEB0015 [I] Sending notification packet to GUI at '%s', port %d", "gui01", 4000);
  logMessage("ZEB0026 [I] Request execution terminated, now performing associated action ('skip %c')", '3');
  logMessage("two\nparts");
  EXPECT_EQ(logLines(),
            Lines({"ZEB0011 [I] Request file has been successfully executed",
                   "ZEB0015 [I] Sending notification packet to GUI at 'gui01', port 4000",
                   "ZEB0026 [I] Request execution terminated, now performing associated action ('skip 3')",
                   "twoparts"}));
  EXPECT_FALSE(std::filesystem::exists(tracePath));
}

TEST_F(TraceTest, LongMessageIsCutAt1023Bytes) {
  std::string longText(5000, 'm');
  logMessage("ZEB0034 [I] Executing external program '%s'", longText.c_str());
  std::string expected = "ZEB0034 [I] Executing external program '" + longText;
  expected.resize(1023);
  EXPECT_EQ(logLines(), Lines({expected}));
}

// Runs that write at the same time into one trace file neither lose nor
// tear a line: each line is one write at the end of the file.
TEST_F(TraceTest, ConcurrentWritersLoseAndTearNoLine) {
  const int count = 1500;
  const std::vector<std::string> tags{"alpha", "bravo", "charlie"};
  std::vector<Process*> writers;
  for (const std::string& tag : tags) {
    const std::string command =
        testProgram("tracelines") + " " + tracePath + " " + std::to_string(count) + " " + tag;
    writers.push_back(Runtime::getRuntime()->exec(String(command.c_str()), static_cast<const char*>(nullptr)));
    ASSERT_NE(writers.back(), nullptr) << command;
  }
  for (Process* writer : writers) {
    EXPECT_EQ(writer->waitFor(), 0);
    delete writer;
  }
  const std::string padding(150, '.');
  std::vector<int> next(tags.size(), 0);
  for (const std::string& line : traceLines()) {
    size_t t = 0;
    while (t < tags.size() && line.find("  " + tags[t] + " ") == std::string::npos) ++t;
    ASSERT_LT(t, tags.size()) << "a torn line: " << line;
    const std::string expected = "  " + tags[t] + " " + std::to_string(next[t]) + " " + padding;
    ASSERT_EQ(line.substr(line.size() - std::min(line.size(), expected.size())), expected) << "a torn line";
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(tags.size(), count)) << "lines lost";
}

// Runs that append to one message log while it rotates, each run renaming
// it when its line would pass the limit, neither lose nor tear a line, and
// each line lands whole in one file: the log and its predecessors hold
// every run's lines once and in order, and no file passes the limit.
TEST_F(TraceTest, ConcurrentAppendersAcrossRotationsLoseAndTearNoLine) {
#ifdef _WIN32
  GTEST_SKIP() << "under Wine the writers' run does not end in the suite's time: not yet shown on Windows";
#endif
  const int count = 1000;
  const long long maxBytes = 8000;  // some 40 lines: about 70 rotations
  const std::vector<std::string> tags{"alpha", "bravo", "charlie"};
  std::vector<Process*> writers;
  for (const std::string& tag : tags) {
    const std::string command = testProgram("loglines") + " " + logPath + " " + std::to_string(count) + " " + tag +
                                " " + std::to_string(maxBytes) + " 999";
    writers.push_back(Runtime::getRuntime()->exec(String(command.c_str()), static_cast<const char*>(nullptr)));
    ASSERT_NE(writers.back(), nullptr) << command;
  }
  for (Process* writer : writers) {
    EXPECT_EQ(writer->waitFor(), 0);
    delete writer;
  }
  // Oldest first: the highest number, down to the log itself.
  std::vector<std::string> files;
  for (int n = 1; std::filesystem::exists(logPath + "." + std::to_string(n)); ++n)
    files.insert(files.begin(), logPath + "." + std::to_string(n));
  files.push_back(logPath);
  EXPECT_GT(files.size(), 10u) << "the log was not rotated";
  const std::string padding(150, '.');
  std::vector<int> next(tags.size(), 0);
  for (const std::string& file : files) {
    EXPECT_LE(static_cast<long long>(std::filesystem::file_size(file)), maxBytes) << file;
    for (const std::string& line : linesOf(file)) {
      size_t t = 0;
      while (t < tags.size() && line.rfind(tags[t] + " ", 0) != 0) ++t;
      ASSERT_LT(t, tags.size()) << "a torn line in " << file << ": " << line;
      ASSERT_EQ(line, tags[t] + " " + std::to_string(next[t]) + " " + padding)
          << "a torn or lost line in " << file;
      ++next[t];
    }
  }
  EXPECT_EQ(next, std::vector<int>(tags.size(), count)) << "lines lost";
}

// Which lines the log and its predecessors hold after five lines of 40
// bytes (with the time stamp), by limit and number kept.
TEST_F(TraceTest, RotationShiftsTheLogsAndKeepsTheNewest) {
  struct Case {
    long long maxBytes;
    int keep;
    std::vector<Lines> files;  // the log, then .1, .2, ...
  };
  const std::vector<Case> cases = {
      {0, 5, {{"line 0", "line 1", "line 2", "line 3", "line 4"}}},  // 0: never rotated
      {100, 5, {{"line 4"}, {"line 2", "line 3"}, {"line 0", "line 1"}}},
      {41, 2, {{"line 4"}, {"line 3"}, {"line 2"}}},                          // the oldest beyond two go
      {41, 0, {{"line 4"}}},                                                  // none kept
      {10, 5, {{"line 4"}, {"line 3"}, {"line 2"}, {"line 1"}, {"line 0"}}},  // a line past the limit alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MessageLogMaxBytes " + std::to_string(c.maxBytes) + ", MessageLogKeep " +
                 std::to_string(c.keep));
    TempDir fresh;
    const std::string log = fresh.file("zeblog.txt");
    Trace::setLogPath(String(log.c_str()));
    Trace::setLogRotation(c.maxBytes, c.keep);
    for (int i = 0; i < 5; ++i) logMessage("line %d%s", i, std::string(12, ' ').c_str());
    std::vector<Lines> found;
    for (size_t n = 0; n <= c.files.size(); ++n) {
      const std::string path = n == 0 ? log : log + "." + std::to_string(n);
      if (!std::filesystem::exists(path)) break;
      Lines lines;
      for (const std::string& line : linesOf(path))
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
      found.push_back(lines);
    }
    EXPECT_EQ(found, c.files);
  }
}

TEST_F(TraceTest, LinesAppendAndNoFileStaysOpen) {
  dir.write("trace.txt", "earlier\r\n");
  {
    Trace trace(nullptr);
    trace << "first\n";
    // The file is closed between lines: it can be replaced under the trace.
    std::filesystem::remove(tracePath);
    trace << "second\n";
  }
  EXPECT_EQ(traceLines(), Lines({"[I] second"}));
}

TEST_F(TraceTest, MissingDirectoryLosesLinesQuietly) {
  Trace::setTracePath(String(dir.file("missing/trace.txt").c_str()));
  Trace::setLogPath(String(dir.file("missing/log.txt").c_str()));
  {
    Trace trace("::main");
    trace.setLevel(Trace::levelFatal) << "lost\n";
    logMessage("ZEB0005 [I] ***** The program is starting *****");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST_F(TraceTest, FifoOrDirectoryAsTraceOrLogLosesLinesAtOnce) {
  auto writeLines = [] {
    Trace trace("::main");
    trace << "lost\n";
    logMessage("ZEB0005 [I] ***** The program is starting *****");
  };
  Trace::setTracePath(String(dir.path().c_str()));
  Trace::setLogPath(String(dir.path().c_str()));
  writeLines();  // a directory refuses the open at once
#ifndef _WIN32
  std::string fifo = dir.file("fifo");
  ASSERT_TRUE(makeFifo(fifo));
  Trace::setTracePath(String(fifo.c_str()));
  Trace::setLogPath(String(fifo.c_str()));
  EXPECT_TRUE(returnsAtOnce(fifo, writeLines));
#endif
}

TEST_F(TraceTest, DefaultFilesInTheCurrentDirectory) {
  auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Trace::setTracePath(String());
  Trace::setLogPath(String());
  {
    Trace trace(nullptr);
    trace << "to the default\n";
    logMessage("ZEB0017 [F] Cannot read the KOVPATH environment variable");
  }
  std::filesystem::current_path(saved);
  EXPECT_EQ(linesOf(dir.file("jtrace.out")), Lines({"[I] to the default"}));
  EXPECT_EQ(linesOf(dir.file("jlog.out")), Lines({"ZEB0017 [F] Cannot read the KOVPATH environment variable"}));
  EXPECT_EQ(Trace::tracePath(), String("jtrace.out"));
  EXPECT_EQ(Trace::logPath(), String("jlog.out"));
}

// Sets a file's last-write and last-access times.
void touchTimes(const std::string& path, long long written, long long read) {
  ASSERT_TRUE(portable::setTimes(path, written, read)) << path;
}

// The file below the limit is the current one; of two below the limit, or
// two full ones, the one written last, whenever either was read. The file
// written last is never deleted.
TEST_F(TraceTest, SelectLogFilesAlternatesByWriteAndSize) {
  const long long beyond2038 = 0x90000000LL;  // negative as a signed 32-bit number
  struct Case {
    const char* what;
    long long size1;  // -1: the file does not exist
    long long written1;
    long long read1;
    long long size2;
    long long written2;
    long long read2;
    const char* chosen;
    bool otherDeleted;
  };
  const Case cases[] = {
      {"neither exists", -1, 0, 0, -1, 0, 0, "zebtrace1.txt", false},
      {"first written last, below the limit", 131071, 2000, 2000, 10, 1000, 1000, "zebtrace1.txt", false},
      // The clock went back after the rotation: the file below the limit is
      // the one in use all the same.
      {"first written last, at the limit", 131072, 2000, 2000, 10, 1000, 1000, "zebtrace2.txt", false},
      {"first at the limit, the second begun in the same second", 131072, 2000, 2000, 10, 2000, 2000,
       "zebtrace2.txt", false},
      {"first at the limit, the second missing", 131072, 2000, 2000, -1, 0, 0, "zebtrace2.txt", false},
      {"second written last", 10, 1000, 1000, 10, 2000, 2000, "zebtrace2.txt", false},
      {"second written last, at the limit", 10, 1000, 1000, 200000, 2000, 2000, "zebtrace1.txt", false},
      {"both at the limit, the second written last", 131072, 1000, 1000, 200000, 2000, 2000, "zebtrace1.txt",
       true},
      {"both at the limit, the first written last", 131072, 2000, 2000, 200000, 1000, 1000, "zebtrace2.txt", true},
      {"same second", 10, 1000, 1000, 10, 1000, 1000, "zebtrace1.txt", false},
      {"only the second exists", -1, 0, 0, 10, 1000, 1000, "zebtrace2.txt", false},
      {"times compared unsigned", 10, 1000, 1000, 10, beyond2038, beyond2038, "zebtrace2.txt", false},
      // An operator read the older, full file after the newer one was written.
      {"older full file read last", 200000, 1000, 3000, 10, 2000, 2000, "zebtrace2.txt", false},
      {"newer file read before the older", 10, 2000, 1000, 10, 1000, 3000, "zebtrace1.txt", false},
      {"same second written, one read later", 10, 1000, 1000, 10, 1000, 3000, "zebtrace1.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir traceDir;
    std::string f1 = traceDir.file("zebtrace1.txt");
    std::string f2 = traceDir.file("zebtrace2.txt");
    if (c.size1 >= 0) {
      traceDir.write("zebtrace1.txt", std::string(static_cast<size_t>(c.size1), 'x'));
      touchTimes(f1, c.written1, c.read1);
    }
    if (c.size2 >= 0) {
      traceDir.write("zebtrace2.txt", std::string(static_cast<size_t>(c.size2), 'y'));
      touchTimes(f2, c.written2, c.read2);
    }
    std::string chosen = traceDir.file(c.chosen);
    std::string other = chosen == f1 ? f2 : f1;
    const long long chosenSize = chosen == f1 ? c.size1 : c.size2;
    Trace::setTraceThreshold(1);

    selectLogFiles(String((traceDir.path() + portable::separator).c_str()));
    EXPECT_EQ(Trace::tracePath(), String(chosen.c_str()));
    EXPECT_EQ(Trace::logPath(), String(traceDir.file("zeblog.txt").c_str()));
    EXPECT_EQ(Trace::traceThreshold(), 0);
    if (c.otherDeleted) {
      EXPECT_FALSE(std::filesystem::exists(chosen));
    } else if (chosenSize >= 0) {
      // The newest trace is continued, not deleted.
      ASSERT_TRUE(std::filesystem::exists(chosen));
      EXPECT_EQ(std::filesystem::file_size(chosen), static_cast<uintmax_t>(chosenSize));
    }

    uintmax_t before = std::filesystem::exists(chosen) ? std::filesystem::file_size(chosen) : 0;
    bool otherExisted = std::filesystem::exists(other);
    uintmax_t otherSize = otherExisted ? std::filesystem::file_size(other) : 0;
    {
      Trace trace(nullptr);
      trace.setLevel(Trace::levelVerbose) << "verbose now traced\n";
    }
    EXPECT_GT(std::filesystem::file_size(chosen), before);
    EXPECT_EQ(std::filesystem::exists(other), otherExisted);
    if (otherExisted) {
      EXPECT_EQ(std::filesystem::file_size(other), otherSize);
    }
  }
}

// A line that an earlier run could not write whole left its fragment at
// the file's end: the next line starts on a line of its own, and the
// fragment ends with a line feed alone, so that it still reads as torn.
TEST_F(TraceTest, FirstLineAfterAnotherRunsFragmentStartsOnItsOwn) {
  const struct {
    const char* what;
    std::string before;
    std::string lead;
  } cases[] = {
      {"a fragment", "12/17/2026 21:05:22 ZEB00", "\n"},
      {"a whole line", "12/17/2026 21:05:22 ZEB0005 [I] whole\r\n", ""},
      {"an empty file", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool log : {true, false}) {
      const std::string path = dir.write(log ? "earlier-log.txt" : "earlier-trace.txt", c.before);
      if (log) {
        Trace::setLogPath(String(path.c_str()));
        logMessage("ZEB0033 [I] next");
      } else {
        Trace::setTracePath(String(path.c_str()));
        Trace trace(nullptr);
        trace << "next\n";
      }
      const std::string after = TempDir::read(path);
      ASSERT_EQ(c.before + c.lead, after.substr(0, c.before.size() + c.lead.size()));
      const std::string line = after.substr(c.before.size() + c.lead.size());
      EXPECT_TRUE(isStamped(line)) << line;
      EXPECT_EQ(log ? "ZEB0033 [I] next\r\n" : "[I] next\r\n", line.substr(20));
    }
  }
}

#ifndef _WIN32
// A file-size limit cuts a line: the run's next line to that file starts on
// a line of its own.
TEST_F(TraceTest, LineAfterATornWriteStartsOnItsOwn) {
  logMessage("ZEB0005 [I] first");
  const auto whole = static_cast<rlim_t>(std::filesystem::file_size(logPath));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = whole + 10;
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  logMessage("ZEB0020 [I] cut by the limit");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, previous);
  logMessage("ZEB0033 [I] after");

  const std::string all = TempDir::read(logPath);
  const size_t cut = static_cast<size_t>(whole) + 10;
  ASSERT_GT(all.size(), cut);
  EXPECT_EQ('\n', all[cut]) << all;
  EXPECT_NE('\r', all[cut - 1]) << all;
  const std::string last = all.substr(cut + 1);
  EXPECT_TRUE(isStamped(last)) << all;
  EXPECT_EQ("ZEB0033 [I] after\r\n", last.substr(20));
}
#endif

// Two runs within one second: the nanoseconds tell which file was written
// last, and the other is never taken for it.
TEST_F(TraceTest, SelectLogFilesTellsFilesOfOneSecondByTheirNanoseconds) {
#ifdef _WIN32
  GTEST_SKIP() << "the C++ run time here sets a file's time to the second only";
#endif
  for (const bool secondNewer : {true, false}) {
    SCOPED_TRACE(secondNewer);
    TempDir traceDir;
    const std::string f1 = traceDir.write("zebtrace1.txt", "x");
    const std::string f2 = traceDir.write("zebtrace2.txt", "y");
    touchTimes(f1, 2000, 2000);
    const auto older = std::filesystem::last_write_time(f1);
    std::filesystem::last_write_time(secondNewer ? f2 : f1, older + std::chrono::microseconds(300));
    std::filesystem::last_write_time(secondNewer ? f1 : f2, older);

    selectLogFiles(String((traceDir.path() + portable::separator).c_str()));

    EXPECT_EQ(Trace::tracePath(), String((secondNewer ? f2 : f1).c_str()));
  }
}

TEST_F(TraceTest, SelectLogFilesInAMissingDirectoryHarmsNothing) {
  selectLogFiles(String(dir.file("nowhere").c_str()));
  EXPECT_EQ(Trace::tracePath(), String(dir.file("nowhere/zebtrace1.txt").c_str()));
  {
    Trace trace("::main");
    trace << "lost\n";
  }
  logMessage("ZEB0005 [I] ***** The program is starting *****");
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}

}  // namespace
