// SPDX-License-Identifier: Apache-2.0
#include "requests/trequestfile.h"

#include <string>

#include "rado/jfile.h"
#include "rado/jrandomaccessfile.h"
#include "rado/platform_error.h"
#include "rado/trace.h"
#include "requests/trequest.h"
#include "requests/trequestfilelock.h"

namespace {

// Columns of a request line from its first character (TRequest).
const int stateColumn = 6;
const int stateWidth = 4;
const int numberColumn = 11;
const int numberWidth = 5;
const int minimumRequestLength = 20;

}  // namespace

struct TRequestFile::CurrentLine {
  bool valid = false;
  RandomAccessFile::Line line;
  int end = 0;  // where the line after it starts
};

// Opened without following a link, so that the file the run locked by this
// name is the one written, whatever was swapped in under it since.
TRequestFile::TRequestFile(const File& requestFile, int waitSeconds)
    : file_(nullptr), path_(requestFile.getPath()), linePosition_(0), atEnd_(0), current_(new CurrentLine) {
  // Taken before the trace line below can change it.
  const platform::Result opened = retryWhileHeld(waitSeconds, [&] {
    delete file_;
    file_ = new RandomAccessFile(requestFile, u"rwen");
    return file_->getFD().valid() ? platform::Result() : platform::lastError();
  });
  Trace trace("TRequestFile::TRequestFile");
  if (!opened) fail(opened, false, "open", " for reading and writing");
  advance(false);
  trace << "file name is " << requestFile.getPath() << "\n";
}

TRequestFile::~TRequestFile() {
  Trace trace("TRequestFile::~TRequestFile");
  delete file_;
  delete current_;
}

void TRequestFile::fail(const platform::Result& failure, bool writing, const char* verb, const char* after) {
  if (hasFailed()) return;
  failure_ = failure;
  failedWriting_ = writing;
  current_->valid = false;
  Trace trace("TRequestFile::fail");
  trace.setLevel(Trace::levelFatal) << "cannot " << verb << " '" << path_ << "'" << after << ": "
                                    << failure.text().c_str() << "\n";
}

bool TRequestFile::readLine(RandomAccessFile::Line& line) {
  line = file_->readWholeLine();
  if (line.problem != RandomAccessFile::LineProblem::readFailed) return true;
  fail(line.failure, false, "read");
  return false;
}

int TRequestFile::advance(bool skipCurrent) {
  if (hasFailed()) return atEnd_;
  RandomAccessFile::Line line;
  if (skipCurrent && current_->valid) {
    file_->seek(current_->end);
  } else {
    file_->seek(linePosition_);
    if (skipCurrent && !readLine(line)) return atEnd_;
  }
  current_->valid = false;
  while (!atEnd_) {
    linePosition_ = file_->getFilePointer();
    if (!readLine(line)) break;
    if (line.atEnd) {
      atEnd_ = 1;
      break;
    }
    // A line that cannot be read as written (a 0 byte, too long, a lone CR,
    // ...) is no end and no comment: it stays current, to be refused as a
    // request.
    bool current = line.problem != RandomAccessFile::LineProblem::none;
    if (!current) {
      String trimmed = line.text;
      trimmed.trim();
      current = trimmed.length() > 0 && trimmed.charAt(0) != u';';
    }
    if (current) {
      current_->valid = true;
      current_->line = line;
      current_->end = file_->getFilePointer();
      break;
    }
  }
  return atEnd_;
}

bool TRequestFile::readCurrentLine(Trace& trace, String& text) {
  if (!current_->valid) {
    file_->seek(linePosition_);
    if (!readLine(current_->line)) return false;
    current_->end = file_->getFilePointer();
    current_->valid = true;
  }
  const RandomAccessFile::Line& line = current_->line;
  text = line.text;
  if (line.problem != RandomAccessFile::LineProblem::none) {
    trace.setLevel(Trace::levelError) << "the request line at byte " << linePosition_ << " of '" << path_ << "' "
                                      << RandomAccessFile::describe(line).c_str() << "\n";
    return false;
  }
  // The state is written back at its column's byte: in a UTF-8 file a
  // character of more than one byte before it would move that byte.
  for (int i = 0; line.utf8 && i < numberColumn + numberWidth && i < text.length(); ++i) {
    if (text.charAt(i) < 0x80) continue;
    trace.setLevel(Trace::levelError) << "the request line at byte " << linePosition_ << " of '" << path_
                                      << "' holds a character other than ASCII in its first "
                                      << numberColumn + numberWidth << " columns, which UTF-8 writes in more "
                                      << "than one byte\n";
    return false;
  }
  return true;
}

int TRequestFile::nextRequest() { return advance(true); }

int TRequestFile::readRequest(TRequest& request) {
  Trace trace("TRequestFile::readRequest");
  if (atEnd_ || hasFailed()) return 0;
  String line;
  if (!readCurrentLine(trace, line)) return 0;
  return request.assignLine(line);
}

int TRequestFile::writeRequest(const TRequest& request) {
  Trace trace("TRequestFile::writeRequest");
  if (atEnd_ || hasFailed()) return 0;
  String stored;
  if (!readCurrentLine(trace, stored)) return 0;
  stored.trimRight();
  // The state and the number are all a run changes: only their columns are
  // written, so no other byte of the line can change, whatever it holds
  // (a command word not in the table, other separators than blanks).
  String fields = TRequest::stateWord(request.getState());
  fields.append(stored.charAt(stateColumn + stateWidth));
  String number = String::valueOf(request.getSequenceNumber());
  while (number.length() < numberWidth) number.append(u' ');
  fields.append(number);
  const int fieldsWidth = numberColumn + numberWidth - stateColumn;
  if (stored.length() < minimumRequestLength || String::isTrimmable(stored.charAt(0)) ||
      fields.length() != fieldsWidth) {
    trace.setLevel(Trace::levelWarning)
        << "request line not rewritten: state " << request.getState() << " and number "
        << request.getSequenceNumber() << " do not fit the columns of the stored line\n";
    return 0;
  }
  const char* bytes = fields.toMultiByte();
  file_->seek(linePosition_ + current_->line.textOffset + stateColumn);
  const platform::Result written = file_->writeAll(reinterpret_cast<const uint8_t*>(bytes), fieldsWidth);
  if (!written) {
    fail(written, true, "write request line back to");
    return 0;
  }
  // The kept line now reads as the file does.
  String& kept = current_->line.text;
  for (int i = 0; i < fieldsWidth; ++i) kept.setCharAt(stateColumn + i, fields.charAt(i));
  return 1;
}

int TRequestFile::commit() {
  const platform::Result synced = file_->sync();
  if (synced) return 1;
  const std::string& reason = synced.text();
  Trace trace("TRequestFile::commit");
  trace.setLevel(Trace::levelError) << "cannot make '" << path_ << "' reach the disk: " << reason.c_str() << "\n";
  return 0;
}

int TRequestFile::markSkipped(int count) {
  Trace trace("TRequestFile::markSkipped");
  trace << "skipping " << count << " requests (negative number means skip all)\n";
  int marked = 0;
  if (!atEnd_) {
    TRequest request;
    while (count != 0) {
      if (!readRequest(request)) {
        trace.setLevel(Trace::levelWarning) << "failed to read request\n";
        break;
      }
      ++marked;
      request.setState(stateSkip);
      writeRequest(request);
      nextRequest();
      if (count > 0) --count;
      if (atEnd_) break;
    }
  }
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << marked << Trace::endl;
  return marked;
}

int TRequestFile::skipDone(std::vector<int>* numbers) {
  Trace trace("TRequestFile::skipDone");
  int skipped = 0;
  TRequest request;
  // A current line that does not parse is not a processed request: passing
  // over it would take the next request for the one the run resumes at.
  if (!readRequest(request)) {
    if (!atEnd_) trace.setLevel(Trace::levelWarning) << "unable to read further lines\n";
  } else {
    while (request.isProcessed()) {
      ++skipped;
      if (numbers != nullptr) numbers->push_back(request.getSequenceNumber());
      nextRequest();
      if (!readRequest(request)) {
        trace.setLevel(Trace::levelWarning) << "unable to read further lines\n";
        break;
      }
      if (atEnd_) break;
    }
  }
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << skipped << Trace::endl;
  return skipped;
}
