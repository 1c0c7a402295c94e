// SPDX-License-Identifier: Apache-2.0
// A request file built from the input, walked and rewritten as the execution
// loop and a termination run do it: the file keeps its length, and no byte
// changes outside the state and number fields of its request lines.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "rado/jfile.h"
#include "requests/trequest.h"
#include "requests/trequestfile.h"

namespace {

std::string requestPath;

void writeFile(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()));
  ::close(fd);
}

std::string readFile(const std::string& path) {
  std::string content;
  int fd = ::open(path.c_str(), O_RDONLY);
  FUZZ_CHECK(fd >= 0);
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) content.append(block, static_cast<size_t>(n));
  ::close(fd);
  return content;
}

bool trimmable(unsigned char byte) { return byte <= 32 || (byte >= 127 && byte <= 159); }

// True for the bytes a run may change: the state and number columns of each
// line that can be a request (no NUL, at least 20 characters once trimmed),
// counted from its first character that trimming keeps.
std::vector<bool> writableBytes(const std::string& content) {
  std::vector<bool> writable(content.size(), false);
  // A UTF-8 byte-order mark at the start of the file is no part of its first
  // line: the columns count from after it.
  size_t start = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    end = end == std::string::npos ? content.size() : end + 1;
    std::string line = content.substr(start, end - start);
    size_t first = 0;
    while (first < line.size() && trimmable(static_cast<unsigned char>(line[first]))) ++first;
    size_t last = line.size();
    while (last > first && trimmable(static_cast<unsigned char>(line[last - 1]))) --last;
    if (line.find('\0') == std::string::npos && last - first >= 20) {
      for (size_t column : {6, 7, 8, 9, 11, 12, 13, 14, 15}) writable[start + first + column] = true;
    }
    start = end;
  }
  return writable;
}

// A number for the request from its own text: sometimes five characters,
// sometimes more, sometimes negative.
int numberFor(const TRequest& request) {
  static const int numbers[] = {0, 42, -7, 99999, 123456, -10000, 2147483647};
  return numbers[(request.getParameters().length() + request.getSuccessAction()) % 7];
}

// One run over the file: each request goes "wait", then gets the state and
// number its action characters choose, skipping following ones as a digit
// or "Q" does.
void executeRun(const File& file) {
  TRequestFile requestFile(file);
  TRequest request;
  int passes = 0;
  while (!requestFile.isAtEnd() && ++passes < 1000) {
    if (!requestFile.readRequest(request)) {
      requestFile.nextRequest();
      continue;
    }
    request.setState(stateWait);
    if (requestFile.writeRequest(request) == 1) {
      TRequest stored;
      FUZZ_CHECK(requestFile.readRequest(stored) == 1 && stored.getState() == stateWait);
    }
    char16_t action = request.getSuccessAction();
    if (action == u'W') {
      // An asynchronous request: it keeps "wait" with its number.
      request.setSequenceNumber(numberFor(request));
      requestFile.writeRequest(request);
      return;
    }
    if (action == u'Q') {
      request.setState(stateFail);
      requestFile.writeRequest(request);
      requestFile.nextRequest();
      requestFile.markSkipped(-1);
      return;
    }
    request.setState(stateDone);
    requestFile.writeRequest(request);
    requestFile.nextRequest();
    if (action >= u'1' && action <= u'9') requestFile.markSkipped(action - u'0');
  }
}

// The termination run: passes over what is processed, completes the waiting
// request and carries on.
void resumeRun(const File& file) {
  TRequestFile requestFile(file);
  requestFile.skipDone();
  TRequest request;
  if (requestFile.readRequest(request) && request.getState() == stateWait) {
    request.setState(stateDone);
    requestFile.writeRequest(request);
    requestFile.nextRequest();
  }
  requestFile.markSkipped(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  requestPath = fuzz::scratchDirectory() + "/request.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string original = fuzz::bytes(data, size);
  writeFile(requestPath, original);
  File file{String(requestPath.c_str())};
  executeRun(file);
  resumeRun(file);

  std::string after = readFile(requestPath);
  FUZZ_CHECK(after.size() == original.size());
  std::vector<bool> writable = writableBytes(original);
  for (size_t i = 0; i < original.size(); ++i) {
    if (after[i] != original[i] && !writable[i]) {
      std::fprintf(stderr, "byte %zu changed from %d to %d\n", i, original[i], after[i]);
      FUZZ_CHECK(after[i] == original[i]);
    }
  }
  return 0;
}
