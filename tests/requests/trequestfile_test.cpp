// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <string>

#include "rado/jfile.h"
#include "rado/trace.h"
#include "requests/trequest.h"
#include "requests/trequestfile.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/readonlyfd.h"
#include "support/skippedcases.h"
#include "support/tempdir.h"

namespace {

// Request lines used below; all have the same length.
const char* const nullA = "V N N null 0     lrun a";
const char* const nullB = "V N N null 0     lrun b";
const char* const nullC = "V N N null 0     lrun c";

std::string crlf(const std::string& line) { return line + "\r\n"; }

// A request file on disk and a TRequestFile over it.
class RequestFileTest : public ::testing::Test {
 protected:
  // Keeps the trace of these tests in the temporary directory.
  void SetUp() override {
    oldTracePath_ = Trace::tracePath();
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
  }
  void TearDown() override { Trace::setTracePath(oldTracePath_); }

  std::string write(const std::string& contents) { return dir_.write("requests", contents); }
  std::string path() const { return dir_.file("requests"); }
  std::string contents() const { return TempDir::read(path()); }
  std::string trace() const { return TempDir::read(dir_.file("trace.txt")); }
  File file() const { return File(path().c_str()); }

  // A file that has failed: not at its end, no request to read, nothing
  // written, and the failure kept with its reason.
  static void expectFailed(TRequestFile& f, bool writing, const std::string& reason) {
    EXPECT_TRUE(f.hasFailed());
    EXPECT_EQ(f.failedWriting(), writing);
    EXPECT_EQ(f.failure().text(), reason);
    EXPECT_EQ(f.isAtEnd(), 0);
    TRequest r;
    EXPECT_EQ(f.readRequest(r), 0);
    EXPECT_EQ(f.writeRequest(r), 0);
    EXPECT_EQ(f.nextRequest(), 0);
    EXPECT_EQ(f.markSkipped(-1), 0);
    EXPECT_EQ(f.skipDone(), 0);
    EXPECT_EQ(f.failure().text(), reason) << "the first failure is kept";
  }

  // The parameters of the current request, or "-" when it does not parse.
  static std::string current(TRequestFile& f) {
    TRequest r;
    if (!f.readRequest(r)) return "-";
    return r.getParameters().toMultiByte();
  }

  TempDir dir_;
  String oldTracePath_;
};

TEST_F(RequestFileTest, WalksRequestLinesPastBlanksAndComments) {
  write("\r\n   \r\n; comment\r\n" + crlf(nullA) + "\t \r\n;" + nullB + "\r\n\n" + crlf(nullB) +
        "; last comment\r\n");
  TRequestFile f(file());
  EXPECT_EQ(f.isAtEnd(), 0);
  EXPECT_EQ(current(f), "a");
  EXPECT_EQ(current(f), "a");  // reading does not move
  EXPECT_EQ(f.nextRequest(), 0);
  EXPECT_EQ(current(f), "b");
  EXPECT_EQ(f.nextRequest(), 1);
  EXPECT_EQ(f.isAtEnd(), 1);
  EXPECT_EQ(current(f), "-");
  EXPECT_EQ(f.nextRequest(), 1);
}

TEST_F(RequestFileTest, FileWithoutRequestsIsAtEnd) {
  for (const char* text : {"", "; only\r\n;comments\r\n", "\r\n  \r\n"}) {
    SCOPED_TRACE(text);
    write(text);
    TRequestFile f(file());
    EXPECT_EQ(f.isAtEnd(), 1);
    TRequest r;
    EXPECT_EQ(f.readRequest(r), 0);
    EXPECT_EQ(f.writeRequest(r), 0);
    EXPECT_EQ(f.markSkipped(-1), 0);
    EXPECT_EQ(f.skipDone(), 0);
    EXPECT_EQ(contents(), text);
  }
}

// A run works on the file it found: a missing one is never made, so that a
// name that leads nowhere cannot become an empty file that is run.
TEST_F(RequestFileTest, MissingFileIsNotCreatedAndHasFailed) {
  TRequestFile f(file());
  EXPECT_TRUE(f.hasFailed());
  EXPECT_EQ(f.isAtEnd(), 0);
  EXPECT_FALSE(file().exists());
}

// A waiting file that cannot be opened for writing has failed, with the
// reason: it is no file without requests.
TEST_F(RequestFileTest, FileThatCannotBeOpenedForWritingHasFailed) {
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  std::string readOnly = dir_.write("read-only", crlf(nullA));
  portable::makeReadOnly(readOnly);
  // Windows refuses both as access denied (5).
  const Case cases[] = {
      {"directory", dir_.path(), portable::reason(EISDIR, 5)},
      {"read-only file", readOnly, portable::reason(EACCES, 5)},
  };
  SkippedCases skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path == readOnly && portable::permissionsDoNotBind()) {
      skipped.add(c.name, "permissions do not bind this process");
      continue;
    }
    TRequestFile f(File(c.path.c_str()));
    expectFailed(f, false, c.reason);
    EXPECT_NE(trace().find("[F] TRequestFile::fail()  cannot open '" + c.path +
                           "' for reading and writing: " + c.reason + "\r\n"),
              std::string::npos)
        << trace();
  }
  EXPECT_EQ(TempDir::read(readOnly), crlf(nullA));
  REPORT_SKIPPED_CASES(skipped);
}

// A read that fails, first or after requests were read, is not the end of
// the file: the file has failed with the reason, and nothing more is read or
// written.
TEST_F(RequestFileTest, FailedReadIsNoEnd) {
  SKIP_ON_WINDOWS("the failing reads come from /proc and a swapped descriptor");
#ifndef _WIN32
  struct Case {
    const char* name;
    bool unreadableFromTheStart;  // else reads fail after the first request
    const char* reason;
  };
  const Case cases[] = {
      {"every read fails", true, "Input/output error"},
      {"reads fail after the first request", false, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = crlf(nullA) + crlf(nullB) + crlf(nullC);
    write(before);
    const std::string at = c.unreadableFromTheStart ? unreadableFile() : path();
    TRequestFile f(File(at.c_str()));
    if (!c.unreadableFromTheStart) {
      ASSERT_EQ(current(f), "a");
      ASSERT_EQ(makeOpenDescriptorsWriteOnly(path()), 1);
      EXPECT_EQ(f.nextRequest(), 0);
    }
    expectFailed(f, false, c.reason);
    EXPECT_NE(trace().find("[F] TRequestFile::fail()  cannot read '" + at + "': " + c.reason + "\r\n"),
              std::string::npos)
        << trace();
    EXPECT_EQ(contents(), before);
  }
#endif
}

// A request file's name that is a symbolic link is not opened through: the
// file fails at once and the file the link points to keeps its bytes.
TEST_F(RequestFileTest, LinkIsNotOpenedThrough) {
  const std::string target = write(crlf(nullA));
  const std::string link = path() + "-linked";
  MAKE_LINK_OR_SKIP(target, link);
  TRequestFile f(File(link.c_str()));
  EXPECT_TRUE(f.hasFailed());
  TRequest r;
  EXPECT_EQ(f.readRequest(r), 0);
  EXPECT_EQ(contents(), crlf(nullA));
}

// A NUL byte is no end of the file, a long line is not two lines, a lone CR
// does not join two lines: each such line stays in place as one that is not
// a request, and the requests after it are still there.
TEST_F(RequestFileTest, LineThatCannotBeReadAsWrittenIsOneLineThatDoesNotParse) {
  struct Case {
    const char* name;
    std::string line;
    const char* reason;
  };
  // Cut after 1023 bytes, its rest would read as the request line nullB.
  std::string longLine = "V N N null 0     lrun " + std::string(1023 - 22, 'B') + crlf(nullB);
  const Case cases[] = {
      {"NUL byte first", std::string("\0", 1) + crlf(nullB), "holds a NUL byte"},
      {"NUL byte inside", std::string("V N N null 0 \0   lrun b\r\n", 25), "holds a NUL byte"},
      {"only NUL bytes", std::string("\0\0\0\0\r\n", 6), "holds a NUL byte"},
      {"UTF-16 line", std::string("r\0u\0n\0\r\0\n", 9), "holds a NUL byte"},
      {"longer than a line read", longLine, "is longer than 1023 bytes with its line end"},
      {"two requests joined by a lone CR", "V N N null 0     lrun /bin/rm -f x\r" + crlf(nullB),
       "holds a carriage return that no line feed follows: save it with Windows or Unix line ends"},
      {"byte-order mark inside the file", "\xEF\xBB\xBF" + crlf(nullB),
       "holds a byte-order mark that is not the file's first bytes: save it as ANSI or UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = crlf(nullA) + c.line + crlf(nullC);
    write(before);
    TRequestFile f(file());
    EXPECT_EQ(current(f), "a");
    EXPECT_EQ(f.nextRequest(), 0);
    EXPECT_EQ(current(f), "-");
    EXPECT_EQ(f.isAtEnd(), 0);
    TRequest r;
    r.assignLine(String(nullB));
    EXPECT_EQ(f.writeRequest(r), 0);
    EXPECT_EQ(contents(), before);
    EXPECT_NE(trace().find("[E] TRequestFile::readRequest()  the request line at byte 25 of '" + path() + "' " +
                           std::string(c.reason) + "\r\n"),
              std::string::npos)
        << trace();
    EXPECT_EQ(f.nextRequest(), 0);
    EXPECT_EQ(current(f), "c");
    EXPECT_EQ(f.nextRequest(), 1);

    TRequestFile again(file());
    EXPECT_EQ(again.markSkipped(-1), 1);
    EXPECT_EQ(contents(), crlf("V N N skip 0     lrun a") + c.line + crlf(nullC));
  }
}

TEST_F(RequestFileTest, ConstructionTracesTheFileName) {
  write(crlf(nullA));
  { TRequestFile f(file()); }
  EXPECT_NE(trace().find("TRequestFile::TRequestFile()  file name is " + path()), std::string::npos);
}

TEST_F(RequestFileTest, StateChangeRewritesExactlyTheStateWord) {
  const std::string before = crlf(nullA) + crlf(nullB) + crlf(nullC);
  write(before);
  TRequestFile f(file());
  f.nextRequest();
  TRequest r;
  ASSERT_EQ(f.readRequest(r), 1);
  r.setState(stateWait);
  EXPECT_EQ(f.writeRequest(r), 1);
  std::string expected = before;
  expected.replace(crlf(nullA).size() + 6, 4, "wait");
  EXPECT_EQ(contents(), expected);
  EXPECT_EQ(current(f), "b");  // writing does not move
}

// A UTF-8 request file (the expansion of a UTF-8 GUI file): its states are
// written at their byte whatever characters of several bytes the lines hold
// after the fixed columns, and every other byte stays; a line with such a
// character in its fixed columns, whose state's byte it would move, is no
// request and is not written.
TEST_F(RequestFileTest, Utf8FileKeepsItsBytesAroundTheStates) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string resume = "V N N null 0     lcpy a r\xC3\xA9sum\xC3\xA9.txt";
  const std::string accented = "\xC3\x89 N N null 0     lrun a";  // agent letter "É"
  const std::string before = mark + "\r\n" + crlf(resume) + crlf(nullB) + crlf(accented);
  write(before);
  TRequestFile f(file());
  TRequest r;
  std::string expected = before;
  for (size_t at : {mark.size() + 2, mark.size() + 2 + crlf(resume).size()}) {
    ASSERT_EQ(f.readRequest(r), 1);
    r.setState(stateDone);
    EXPECT_EQ(f.writeRequest(r), 1);
    expected.replace(at + 6, 4, "done");
    f.nextRequest();
  }
  EXPECT_EQ(f.readRequest(r), 0);
  r.setState(stateDone);
  EXPECT_EQ(f.writeRequest(r), 0);
  EXPECT_EQ(contents(), expected);
  EXPECT_NE(trace().find("holds a character other than ASCII in its first 16 columns"), std::string::npos)
      << trace();
}

TEST_F(RequestFileTest, RewriteKeepsLineEndsAndTrailingBlanks) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string doneA = "V N N done 0     lrun a";
  const Case cases[] = {
      {"last line without line end", nullA, doneA},
      {"three trailing blanks", std::string(nullA) + "   \r\nnext", doneA + "   \r\nnext"},
      {"line feed only", std::string(nullA) + "\n", doneA + "\n"},
      // The mark a Windows editor writes first is no part of the line: the
      // state lands in its columns behind it.
      {"after a byte-order mark", "\xEF\xBB\xBF" + crlf(nullA), "\xEF\xBB\xBF" + crlf(doneA)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.before);
    TRequestFile f(file());
    TRequest r;
    ASSERT_EQ(f.readRequest(r), 1);
    r.setState(stateDone);
    EXPECT_EQ(f.writeRequest(r), 1);
    EXPECT_EQ(contents(), c.after);
  }
}

TEST_F(RequestFileTest, RewriteChangesNoByteOutsideTheStateAndNumber) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"command word not in the table", "V N N null 0     done 0     lrun a\r\n",
       "V N N wait 42    done 0     lrun a\r\n"},
      {"separators other than blanks", "V-N-N-null-0    -lrun-a\r\n", "V-N-N-wait-42   -lrun-a\r\n"},
      {"command word cut short", "V N N null 0     lrn\r\n", "V N N wait 42    lrn\r\n"},
      {"a last character where the blank before the parameters stands", "V N N null 0     lrunx\r\n",
       "V N N wait 42    lrunx\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.before + crlf(nullB));
    TRequestFile f(file());
    TRequest r;
    ASSERT_EQ(f.readRequest(r), 1);
    r.setState(stateWait);
    r.setSequenceNumber(42);
    EXPECT_EQ(f.writeRequest(r), 1);
    EXPECT_EQ(contents(), c.after + crlf(nullB));
    TRequest again;
    ASSERT_EQ(f.readRequest(again), 1);
    EXPECT_EQ(again.getState(), stateWait);
    EXPECT_EQ(again.getSequenceNumber(), 42);
  }
}

// A state that cannot be written back fails the file, with the reason.
TEST_F(RequestFileTest, FailedWriteBackFailsTheFile) {
  SKIP_ON_WINDOWS("the program's descriptor is swapped for a read-only one through /proc");
#ifndef _WIN32
  const std::string before = crlf(nullA) + crlf(nullB);
  write(before);
  TRequestFile f(file());
  TRequest r;
  ASSERT_EQ(f.readRequest(r), 1);
  ASSERT_EQ(makeOpenDescriptorsReadOnly(path()), 1);
  r.setState(stateDone);
  EXPECT_EQ(f.writeRequest(r), 0);
  expectFailed(f, true, "Bad file descriptor");
  EXPECT_EQ(contents(), before);
  EXPECT_NE(trace().find("[F] TRequestFile::fail()  cannot write request line back to '" + path() +
                         "': Bad file descriptor\r\n"),
            std::string::npos)
      << trace();
#endif
}

// What was written is made to reach the disk; a file that could not be
// opened cannot be, and the trace says so.
TEST_F(RequestFileTest, CommitMakesTheWrittenStatesReachTheDisk) {
  write(crlf(nullA));
  {
    TRequestFile f(file());
    TRequest r;
    ASSERT_EQ(f.readRequest(r), 1);
    r.setState(stateWait);
    ASSERT_EQ(f.writeRequest(r), 1);
    EXPECT_EQ(f.commit(), 1);
  }
  EXPECT_EQ(contents(), crlf("V N N wait 0     lrun a"));
  EXPECT_EQ(trace().find("commit"), std::string::npos) << trace();

  TRequestFile directory(File(dir_.path().c_str()));
  EXPECT_EQ(directory.commit(), 0);
  EXPECT_NE(trace().find("[E] TRequestFile::commit()  cannot make '" + dir_.path() +
                         "' reach the disk: Bad file descriptor\r\n"),
            std::string::npos)
      << trace();
}

TEST_F(RequestFileTest, RewriteOfAnotherLengthIsRefused) {
  struct Case {
    const char* name;
    std::string line;
    int state;
    int sequenceNumber;
  };
  const Case cases[] = {
      {"number of six characters", nullA, stateWait, 123456},
      {"leading blanks in the stored line", std::string("  ") + nullA, stateWait, 0},
      {"state without a word", nullA, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = crlf(c.line) + crlf(nullB);
    write(before);
    TRequestFile f(file());
    TRequest r;
    ASSERT_EQ(f.readRequest(r), 1);
    r.setState(c.state);
    r.setSequenceNumber(c.sequenceNumber);
    EXPECT_EQ(f.writeRequest(r), 0);
    EXPECT_EQ(contents(), before);
  }
}

TEST_F(RequestFileTest, MarkSkipped) {
  const std::string skipA = "V N N skip 0     lrun a";
  const std::string skipB = "V N N skip 0     lrun b";
  const std::string skipC = "V N N skip 0     lrun c";
  const std::string three = crlf(nullA) + "; note\r\n" + crlf(nullB) + crlf(nullC);
  struct Case {
    const char* name;
    int advanceBy;
    int count;
    int marked;
    std::string after;
    int atEnd;
  };
  const Case cases[] = {
      {"none", 0, 0, 0, three, 0},
      {"two from the first", 0, 2, 2, crlf(skipA) + "; note\r\n" + crlf(skipB) + crlf(nullC), 0},
      {"two from the last", 2, 2, 1, crlf(nullA) + "; note\r\n" + crlf(nullB) + crlf(skipC), 1},
      {"all", 0, -1, 3, crlf(skipA) + "; note\r\n" + crlf(skipB) + crlf(skipC), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(three);
    TRequestFile f(file());
    for (int i = 0; i < c.advanceBy; ++i) f.nextRequest();
    EXPECT_EQ(f.markSkipped(c.count), c.marked);
    EXPECT_EQ(contents(), c.after);
    EXPECT_EQ(f.isAtEnd(), c.atEnd);
  }
  EXPECT_NE(trace().find("skipping -1 requests (negative number means skip all)"), std::string::npos);
  EXPECT_NE(trace().find("TRequestFile::markSkipped()  == RETURN: 3"), std::string::npos);
}

TEST_F(RequestFileTest, MarkSkippedStopsAtALineThatDoesNotParse) {
  const std::string before = crlf(nullA) + "too short\r\n" + crlf(nullC);
  write(before);
  TRequestFile f(file());
  EXPECT_EQ(f.markSkipped(-1), 1);
  EXPECT_EQ(contents(), crlf("V N N skip 0     lrun a") + "too short\r\n" + crlf(nullC));
  EXPECT_EQ(f.isAtEnd(), 0);
  EXPECT_EQ(current(f), "-");
  EXPECT_NE(trace().find("[W] TRequestFile::markSkipped()  failed to read request"), std::string::npos);
}

TEST_F(RequestFileTest, SkipDonePassesProcessedRequests) {
  write(crlf("V N N done 0     lrun a") + crlf("V N N fail 3     lrun b") + crlf("V N N skip 0     lrun c") +
        crlf("V N N wait 17    lrun d") + crlf("V N N done 0     lrun e"));
  TRequestFile f(file());
  EXPECT_EQ(f.skipDone(), 3);
  EXPECT_EQ(current(f), "d");
  EXPECT_EQ(f.skipDone(), 0);
  EXPECT_EQ(current(f), "d");
}

TEST_F(RequestFileTest, SkipDoneOverAFinishedFileEndsAtTheEnd) {
  const std::string before = crlf("V N N done 0     lrun a") + "\r\n" + crlf("V N N done 0     lrun b");
  write(before);
  TRequestFile f(file());
  EXPECT_EQ(f.skipDone(), 2);
  EXPECT_EQ(f.isAtEnd(), 1);
  EXPECT_EQ(contents(), before);
  EXPECT_NE(trace().find("[W] TRequestFile::skipDone()  unable to read further lines"), std::string::npos);
  EXPECT_NE(trace().find("TRequestFile::skipDone()  == RETURN: 2"), std::string::npos);
}

// A line that does not parse is not a processed request: the run must not
// resume at the request after it.
TEST_F(RequestFileTest, SkipDoneStopsAtALineThatDoesNotParse) {
  write(crlf("V N N done 0     lrun a") + "too short\r\n" + crlf(nullC));
  TRequestFile f(file());
  EXPECT_EQ(f.skipDone(), 1);
  EXPECT_EQ(current(f), "-");
  EXPECT_EQ(f.skipDone(), 0);
  EXPECT_EQ(current(f), "-");
  EXPECT_EQ(f.isAtEnd(), 0);
}

}  // namespace
