// SPDX-License-Identifier: Apache-2.0
// The trace and the message log of a representative life of a request file,
// compared line by line with a stored copy: a change that is meant to make
// zeb faster must leave every line as it was. Only what differs from one run
// to the next is masked: the time stamps, the scratch folder, the build
// folder and the GUI's port.
//
// After a change that is meant to alter the lines, rewrite the stored copies
// with ZEB_GOLDEN_UPDATE=1 set for one run of this test, and read the diff.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/deployment.h"
#include "e2e/flows.h"

namespace e2e {
namespace {

const std::string goldenDir = std::string(ZEB_SOURCE_DIR) + "/tests/e2e/golden";

// Replaces every occurrence of what by with.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// Replaces a number where it stands alone (no digit on either side).
std::string replaceNumber(std::string text, const std::string& number, const std::string& with) {
  for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
    bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
    size_t end = at + number.size();
    bool digitAfter = end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]));
    if (!digitBefore && !digitAfter) text.replace(at, number.size(), with);
  }
  return text;
}

// True for "MM/DD/YYYY HH:MM:SS" at the start of the line.
bool startsWithTimeStamp(const std::string& line) {
  static const char shape[] = "00/00/0000 00:00:00";
  if (line.size() < sizeof shape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof shape; ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
    if (shape[i] == '0' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

// The file's lines (CR LF kept, so that a lost line end shows), each time
// stamp replaced by a fixed mark, a line without one marked as such.
std::string masked(const std::string& text, const std::vector<std::pair<std::string, std::string>>& names) {
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(from, end - from);
    from = end;
    if (startsWithTimeStamp(line)) {
      line.replace(0, 19, "<time>");
    } else {
      line.insert(0, "<no time stamp>");
    }
    for (const auto& n : names) line = replaceAll(line, n.first, n.second);
    out += line;
  }
  return out;
}

std::string portOf(const std::string& settings) {
  size_t at = settings.find("GuiInetPort=");
  if (at == std::string::npos) return std::string();
  at += 12;
  size_t end = at;
  while (end < settings.size() && std::isdigit(static_cast<unsigned char>(settings[end]))) ++end;
  return settings.substr(at, end - at);
}

// Compares the masked text with the stored copy, or rewrites the copy.
void expectGolden(const std::string& name, const std::string& actual) {
  std::string path = goldenDir + "/" + name;
  const char* update = std::getenv("ZEB_GOLDEN_UPDATE");
  if (update != nullptr && *update != 0) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
    return;
  }
  std::string expected = TempDir::read(path);
  ASSERT_FALSE(expected.empty()) << "no stored copy " << path;
  if (expected == actual) return;
  // Show the first line that differs rather than two whole files.
  size_t at = 0, line = 1;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  ADD_FAILURE() << name << " differs from " << path << " at line " << line
                << ":\n  stored: " << expected.substr(start, expected.find('\n', start) - start)
                << "\n  now:    " << actual.substr(start, actual.find('\n', start) - start);
}

// A GUI submission of local programs that succeed, fail, write output and
// cannot be started, actions that skip and go on, a file deleted, an
// asynchronous agent request that a termination-procedure run completes, and
// the error that ends the file; then a run with no arguments.
TEST(TraceGolden, TraceAndLogLinesAreUnchanged) {
  E2E_LINUX_ONLY("the stored lines are the Linux build's, with its paths and separators");
  Deployment d;
  const std::string exitwith = simtest::testProgram("exitwith");
  d.write(d.scratch("doomed.txt"), "x");
  d.writeRules(
      "[golden]\r\n"
      "V Q N null       lrun " +
      exitwith +
      " 0 one\\r\\ntwo  \\r\\n\\r\\nthree\r\n"
      "V 2 N null       lrun " +
      exitwith +
      " 3 failed\\r\\n\r\n"
      "V Q N null       lrun " +
      exitwith +
      " 0\r\n"
      "V Q N null       lrun " +
      exitwith +
      " 0\r\n"
      "V Q N null       ldel " +
      d.scratch("doomed.txt") +
      "\r\n"
      "; the agent's part\r\n"
      "V Q N null       bld. %0\r\n"
      "V Q N null       send %0 noforce %1\r\n"
      "V Q N null       lrun " +
      exitwith +
      " 0 after\r\n"
      "V N N null       lrun " +
      d.scratch("missing-program") +
      " a \"b c\"\r\n"
      "V Q N null       lrun " +
      exitwith + " 0 never\r\n");
  d.writeState(varnu, "sequence", std::string(firstSequence) + "\n");

  simtest::Run submitted =
      d.submit(varnu, "Vgold", "golden editor-2.1 WKS017\r\n", {"/U", "admin", "/P", "secret"});
  ASSERT_EQ(submitted.status, 0) << submitted.out << submitted.err;
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vgold#VSRV01#41#send"}) << d.messageLog();
  simtest::Run completed = d.simctl(varnu, {"complete"});
  ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
  ASSERT_EQ(d.requestFiles(varnu), std::vector<std::string>{"Vgold#VSRV01#41#failed"});
  simtest::Run bare = d.zeb({});
  ASSERT_EQ(bare.status, 0) << bare.out << bare.err;

  std::string root = d.kov().substr(0, d.kov().size() - 4);
  std::vector<std::pair<std::string, std::string>> names{{root, "<scratch>"}, {ZEB_BINARY_DIR, "<build>"}};
  std::string port = portOf(TempDir::read(d.bin() + "/zeb.ini"));
  auto mask = [&](const std::string& text) { return replaceNumber(masked(text, names), port, "<port>"); };

  EXPECT_EQ(TempDir::read(d.bin() + "/zebtrace2.txt"), "") << "one run's trace stays in one file";
  expectGolden("trace.txt", mask(TempDir::read(d.bin() + "/zebtrace1.txt")));
  expectGolden("log.txt", mask(d.messageLog()));
}

}  // namespace
}  // namespace e2e
