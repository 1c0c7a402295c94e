// SPDX-License-Identifier: Apache-2.0
#ifndef REQUESTS_TREQUESTFILE_H
#define REQUESTS_TREQUESTFILE_H

#include <vector>

#include "rado/jrandomaccessfile.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

class File;
class Trace;
class TRequest;

// A request file while it runs: walked from request line to request line
// (blank lines and ";" comments are passed over), with each request's new
// state written back over the same bytes of its line. The file is held open
// for reading and writing from construction to destruction and never grows
// or shrinks.
class TRequestFile {
 public:
  // Opens the file for reading and writing and moves to its first request
  // line. The file must exist: a missing one is never created (the run
  // works on the file it found and locked, never on an empty one made under
  // a name). A file that another program holds open without sharing it is
  // tried again for up to waitSeconds. A file that cannot be opened has
  // failed (failure ()) at once.
  explicit TRequestFile(const File& requestFile, int waitSeconds = 0);
  TRequestFile(const TRequestFile&) = delete;
  TRequestFile& operator=(const TRequestFile&) = delete;
  virtual ~TRequestFile();

  // Parses the current line into request: 1, or 0 at the end or when the
  // line is not a request. A line that holds a NUL byte or is longer than
  // one line read (1023 bytes with its line end) is not a request; it is
  // never taken for the end of the file nor for two lines. Does not move.
  int readRequest(TRequest& request);
  // Writes the request's state and sequence number into their columns of
  // the current line, which must be a request starting in its first column;
  // every other byte of the line stays as stored: 1, or 0 with the file
  // unchanged (the number needs more than five characters, the state has no
  // word, the line is no request or starts with blanks). A write that fails
  // fails the file (failure ()) and gives 0. Does not move.
  int writeRequest(const TRequest& request);
  // Waits until the lines written so far are on the disk: 1, or 0 after a
  // level-3 trace line with the path and the reason.
  int commit();
  // Moves to the next request line; returns isAtEnd().
  int nextRequest();
  // Moves to a request line: from the current line, or from the one after it
  // when skipCurrent is set. Returns isAtEnd().
  int advance(bool skipCurrent);
  // Marks the current request and the following ones "skip", count of them,
  // or all to the end when count is negative. Stops at a line that does not
  // parse. Returns the number marked.
  int markSkipped(int count);
  // Moves past the processed requests ("done", "fail", "skip") from the
  // current one on. Returns the number passed over; their sequence numbers
  // are added to numbers when it is not null.
  int skipDone(std::vector<int>* numbers = nullptr);
  int isAtEnd() const { return atEnd_; }

  // Success until opening, reading or writing the file fails; then that
  // first failure, with its reason, after a level-4 trace line with the path
  // and the reason. What the file holds is then no longer known, so from
  // there on it reads as no request, is not written, and is not at its end
  // either: a run must stop, not take the failure for the end of its file.
  const platform::Result& failure() const { return failure_; }
  bool hasFailed() const { return !failure_.ok(); }
  // True when the failure was a write of a request's state.
  bool failedWriting() const { return failedWriting_; }

 private:
  // Reads the current line into text; false, after a level-3 trace line
  // saying why, when it holds a NUL byte or is too long to be a request.
  bool readCurrentLine(Trace& trace, String& text);
  // Reads the next line; false after a read that failed, which fails the
  // file.
  bool readLine(RandomAccessFile::Line& line);
  // Keeps the first failure and traces it at level 4:
  // "cannot <verb> '<path>'<after>: <reason>".
  void fail(const platform::Result& failure, bool writing, const char* verb, const char* after = "");

  // The current line as read, kept so that reading and rewriting it need
  // no second read.
  struct CurrentLine;

  RandomAccessFile* file_;
  String path_;
  int linePosition_;  // start of the current request line
  int atEnd_;
  CurrentLine* current_;  // owned
  platform::Result failure_;
  bool failedWriting_ = false;
};

#endif
