// SPDX-License-Identifier: Apache-2.0
// The manual page and the sample zeb.ini against the program's own lists of
// numbered messages and settings keys: a message or key added to the program
// must be documented, and the documents must not name one that is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/zebsettings.h"
#include "requests/zebmessages.h"
#include "support/tempdir.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> result;
  std::istringstream in(TempDir::read(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

std::vector<std::string> manPage() { return lines(std::string(ZEB_SOURCE_DIR) + "/docs/man/zeb.1"); }

// The lines of one ".SH" section of the page.
std::vector<std::string> section(const std::vector<std::string>& page, const std::string& name) {
  std::vector<std::string> result;
  bool inside = false;
  for (const std::string& line : page) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + name;
    else if (inside) result.push_back(line);
  }
  return result;
}

// roff escapes used in the page's message texts.
std::string unescape(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return std::regex_replace(text, std::regex(R"(\\e)"), "\\");
}

// Each entry of a tagged-paragraph list: the ".B" tag after ".TP" and the
// line after it.
std::vector<std::pair<std::string, std::string>> taggedEntries(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] == ".TP" && lines[i + 1].rfind(".B ", 0) == 0)
      entries.emplace_back(lines[i + 1].substr(3), lines[i + 2]);
  }
  return entries;
}

TEST(ManualPage, ListsEveryMessageWithItsText) {
  std::vector<std::string> documented;
  for (const auto& [tag, text] : taggedEntries(section(manPage(), "MESSAGES"))) {
    documented.push_back(tag + " " + unescape(text));
  }
  std::vector<std::string> program(std::begin(allMessages), std::end(allMessages));
  EXPECT_EQ(documented, program);
}

TEST(ManualPage, ListsEverySettingWithItsDefault) {
  std::vector<std::string> documented;
  for (const auto& [tag, text] : taggedEntries(section(manPage(), "SETTINGS"))) {
    documented.push_back(tag);
    EXPECT_EQ(text.rfind("Default:", 0), 0u) << tag << " has no default";
  }
  std::vector<std::string> program(allSettingKeys().begin(), allSettingKeys().end());
  EXPECT_EQ(documented, program);
}

TEST(SampleSettings, ShowsEveryKeyWithItsDefaultAndMeaning) {
  std::vector<std::string> shown;
  std::string comment;
  const std::regex key(R"(^;?([A-Za-z0-9]+)=.*$)");
  for (const std::string& line : lines(std::string(ZEB_SOURCE_DIR) + "/docs/examples/zeb.ini")) {
    std::smatch m;
    if (std::regex_match(line, m, key)) {
      shown.push_back(m[1]);
      EXPECT_NE(comment.find("Default"), std::string::npos) << m[1] << " has no default in its comment";
      comment.clear();
    } else if (line.rfind(";", 0) == 0) {
      comment += line;
    }
  }
  std::vector<std::string> program(allSettingKeys().begin(), allSettingKeys().end());
  EXPECT_EQ(shown, program);
}

// A message written as a literal would escape the list above and the
// manual page with it.
TEST(Messages, AreWrittenOnlyFromTheTable) {
  const std::regex literal(R"re(logMessage\(\s*")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ZEB_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file() || entry.path().filename() == "zebmessages.h") continue;
    const std::string text = TempDir::read(entry.path().string());
    EXPECT_FALSE(std::regex_search(text, literal))
        << entry.path() << " writes a message that is not in zebmessages.h";
  }
}

// Likewise a settings key read by its literal name.
TEST(Settings, AreReadOnlyThroughTheTable) {
  const std::regex literal(R"re((\(optionsSection,|applyIfSet\(\w+,)\s*")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ZEB_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file()) continue;
    const std::string text = TempDir::read(entry.path().string());
    EXPECT_FALSE(std::regex_search(text, literal)) << entry.path() << " reads a key that is not in zebsettings.h";
  }
}

}  // namespace
