// SPDX-License-Identifier: Apache-2.0
// A GUI request file expanded through a rule file, both from the input (a
// 0x1E byte ends the GUI file's part): the expansion ends, every line it
// writes fits one line read, and the GUI file is left as it was. Each GUI
// line gives its own comment line in the output, in order, or the expansion
// fails: a GUI file that the text-line rule refuses never expands.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "prep/zebexpand.h"
#include "rado/jrandomaccessfile.h"

namespace {

std::string directory;
std::string guiPath;
std::string rulePath;
const char outputName[] = "Vfuzz#none#0#parsing";

void writeFile(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()));
  ::close(fd);
}

bool readFile(const std::string& path, std::string* content) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) content->append(block, static_cast<size_t>(n));
  ::close(fd);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietDiagnostics();
  directory = fuzz::scratchDirectory();
  guiPath = directory + "/Vfuzz";
  rulePath = directory + "/request.rul";
  // Variables a template may name: a plain one, one with blanks, and one
  // that names itself.
  ::setenv("ZEBFUZZPLAIN", "value", 1);
  ::setenv("ZEBFUZZBLANKS", "a b  c", 1);
  ::setenv("ZEBFUZZSELF", "x%%ZEBFUZZSELF", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = fuzz::bytes(data, size);
  size_t split = input.find('\x1e');
  std::string gui = input.substr(0, split);
  std::string rules = split == std::string::npos ? std::string() : input.substr(split + 1);
  writeFile(guiPath, gui);
  writeFile(rulePath, rules);
  std::string outputPath = directory + "/" + outputName;
  ::unlink(outputPath.c_str());

  String output(outputName);
  int result = expandGuiRequest(String(guiPath.c_str()).chars(), String(rulePath.c_str()).chars(),
                                String(directory.c_str()).chars(), output.chars());
  FUZZ_CHECK(result == 0 || result == -1);

  std::string guiAfter;
  FUZZ_CHECK(readFile(guiPath, &guiAfter) && guiAfter == gui);

  std::vector<std::string> guiLines;
  const bool readable = fuzz::textLines(gui, &guiLines);
  if (!readable) FUZZ_CHECK(result == -1);

  // A GUI file without a request or comment leaves no output at all.
  std::string written;
  std::vector<std::string> comments;
  if (readFile(outputPath, &written)) {
    // CR LF ends every line, and each line with it fits one line read.
    size_t start = 0;
    while (start < written.size()) {
      size_t end = written.find("\r\n", start);
      FUZZ_CHECK(end != std::string::npos);
      FUZZ_CHECK(end + 2 - start <= static_cast<size_t>(RandomAccessFile::maxLineBytes));
      FUZZ_CHECK(written.find('\0', start) == std::string::npos || written.find('\0', start) >= end);
      // Request lines start with the agent letter: only the GUI's lines
      // start with ";".
      if (written[start] == ';') comments.push_back(written.substr(start, end - start));
      start = end + 2;
    }
  }
  if (result == 0) {
    std::vector<std::string> expected;
    for (const std::string& line : guiLines) {
      String text = fuzz::narrowText(line);
      text.trim();
      if (text.length() == 0) continue;
      std::string trimmed = text.toMultiByte();
      expected.push_back(trimmed[0] == ';' ? trimmed : "; " + trimmed);
    }
    FUZZ_CHECK(comments == expected);
  }
  return 0;
}
