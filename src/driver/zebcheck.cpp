// SPDX-License-Identifier: Apache-2.0
#include "driver/zebcheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "commands/agentfamily.h"
#include "commands/csynchprocess.h"
#include "commands/platform_process.h"
#include "commands/programsearch.h"
#include "driver/agentfamilies.h"
#include "driver/tcommandfactory.h"
#include "driver/zebsettings.h"
#include "rado/jfile.h"
#include "rado/jpathrules.h"
#include "rado/jrandomaccessfile.h"
#include "rado/platform_env.h"
#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "requests/trequest.h"

namespace {

// A template shorter than this reaches no parameter column: the expansion
// fills no placeholder in it.
const size_t shortestFilledTemplate = 24;

// A request line has this many characters at least, up to its command word.
const size_t requestLineLength = static_cast<size_t>(requestMinimumLength);

class Report {
 public:
  void add(const std::string& file, int line, const std::string& key, const std::string& problem) {
    text_ += file + ":" + std::to_string(line) + ": " + key + ": " + problem + "\n";
    ++count_;
  }
  const std::string& text() const { return text_; }
  int count() const { return count_; }

 private:
  std::string text_;
  int count_ = 0;
};

// A file's lines read with zeb's own line reader, so that the check takes
// each line as a run does. Each line the reader refuses is reported, with
// what it costs a run (cost), and stands in lines as an empty one. False,
// reported, when the file cannot be opened or read or is UTF-16 text.
bool readLines(const std::string& path, const std::string& key, const std::string& cost,
               std::vector<std::string>* lines, Report* report) {
  lines->clear();
  RandomAccessFile file(File(path.c_str()), u"r");
  if (!file.getFD().valid()) {
    report->add(path, 0, key, "cannot be read: " + platform::lastErrorText() + ": " + cost);
    return false;
  }
  for (;;) {
    const RandomAccessFile::Line line = file.readWholeLine();
    if (line.atEnd) return true;
    const int number = static_cast<int>(lines->size()) + 1;
    switch (line.problem) {
      case RandomAccessFile::LineProblem::none: lines->push_back(line.text.toMultiByte()); continue;
      case RandomAccessFile::LineProblem::readFailed:
        report->add(path, number, key, "cannot be read: " + line.failure.text() + ": " + cost);
        return false;
      case RandomAccessFile::LineProblem::utf16:
        report->add(path, 0, key, "saved as UTF-16: save it as ANSI or UTF-8: " + cost);
        return false;
      default:
        report->add(path, number, key, RandomAccessFile::describe(line) + ": " + cost);
        lines->push_back("");
        continue;
    }
  }
}

// zeb's trimming: codes 0-32 and 127-159 at both ends.
std::string trimmed(const std::string& text) {
  auto trimmable = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 32 || (u >= 127 && u <= 159);
  };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && trimmable(text[begin])) ++begin;
  while (end > begin && trimmable(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isSectionHeader(const std::string& line) { return line.size() >= 2 && line[0] == '[' && line.back() == ']'; }

// One key of section "Options" as the file gives it.
struct Setting {
  std::string value;
  int line = 0;
};

// What the check says of a key whose value changes nothing; null for a key
// that acts.
const char* withoutEffect(const std::string& key) {
  for (const FamilySetting* setting : familySettings()) {
    if (key == setting->key) return setting->withoutEffect;
  }
  return nullptr;
}

// Reads zeb.ini as TProfile does (the first section "Options" and the first
// entry of each key count) and reports what a run would not read as meant.
std::map<std::string, Setting> checkSettingsFile(const std::string& path, Report* report) {
  std::map<std::string, Setting> settings;  // by the key as the table spells it
  bool inOptions = false;
  bool optionsSeen = false;
  std::vector<std::string> lines;
  if (!readLines(path, "zeb.ini", "zeb ends with status 4 (ZEB0016)", &lines, report)) return settings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string line = trimmed(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (isSectionHeader(line)) {
      const std::string name = line.substr(1, line.size() - 2);
      const bool options = equalsIgnoringCase(name, "Options");
      if (options && optionsSeen) report->add(path, number, line, "a second section Options: zeb never reads it");
      if (!options) report->add(path, number, line, "zeb reads only section [Options]");
      inOptions = options && !optionsSeen;
      optionsSeen = optionsSeen || options;
      continue;
    }
    if (!inOptions) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      report->add(path, number, line, "not a key=value line: zeb does not read it");
      continue;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    std::string known;
    for (const char* k : allSettingKeys()) {
      if (equalsIgnoringCase(key, k)) known = k;
    }
    if (known.empty()) {
      report->add(path, number, key, "unknown key: zeb does not read it");
      continue;
    }
    const auto earlier = settings.find(known);
    if (earlier != settings.end()) {
      report->add(path, number, key, "given again: only line " + std::to_string(earlier->second.line) + " counts");
      continue;
    }
    settings[known] = {value, number};
    if (const char* note = withoutEffect(known)) {
      report->add(path, number, key, note);
      continue;
    }
    if (value.empty()) {
      if (const char* meaning = emptySettingMeaning(known)) report->add(path, number, key, meaning);
      continue;
    }
    std::string why;
    if (judgeSetting(known, value, &why) != SettingVerdict::fine) report->add(path, number, key, why);
  }
  if (!optionsSeen) report->add(path, 0, "[Options]", "no such section: every setting has its default");
  return settings;
}

// The placeholders of one template line that the expansion would not fill
// as meant.
void checkPlaceholders(const std::string& path, int number, const std::string& section, const std::string& line,
                       Report* report) {
  const std::string where = "[" + section + "]";
  if (line.find('%') != std::string::npos && line.size() < shortestFilledTemplate) {
    report->add(path, number, where,
                "a template of 23 characters or fewer keeps its placeholders as written: they reach no parameter");
    return;
  }
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') continue;
    if (i + 1 >= line.size()) {
      report->add(path, number, where, "\"%\" at the end of the line is no placeholder");
      break;
    }
    const unsigned char next = static_cast<unsigned char>(line[i + 1]);
    if (next == '%') {
      size_t end = i + 2;
      while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
      if (end - (i + 2) < 2) {
        report->add(path, number, where,
                    "\"" + line.substr(i, end - i) +
                        "\": a variable's name has two letters or digits at least; this and every later \"%%\" "
                        "of the line stay as written");
        break;
      }
      i = end - 1;
    } else if (next == '\\' || std::isdigit(next) || (next >= 'a' && next <= 'z')) {
      ++i;
    } else {
      report->add(path, number, where,
                  "\"" + line.substr(i, 2) + "\" is no placeholder" +
                      (std::isupper(next) ? " (only lower-case letters are)" : "") + ": it stays as written");
      ++i;
    }
  }
}

// A template's fixed columns, where no placeholder can move them: the
// actions and the command word for the agent of its letter (the expansion
// puts the GUI file's first letter there, so the template's letter says
// which agent the line is meant for), and a length that makes a request
// line at all.
void checkRequestTemplate(const std::string& path, int number, const std::string& section, const std::string& line,
                          Report* report) {
  const std::string where = "[" + section + "]";
  if (line.size() < requestLineLength) {
    if (line.find('%') == std::string::npos) {
      report->add(
          path, number, where,
          "shorter than " + std::to_string(requestLineLength) + " characters: no request, the run passes over it");
    }
    return;
  }
  if (line.find('%') < requestLineLength + 1) return;  // the columns move with the expansion
  for (const TRequestField& actionField : {fieldFailureAction, fieldSuccessAction}) {
    const size_t column = static_cast<size_t>(actionField.first);
    const char action = line[column];
    if (action != 'N' && action != 'Q' && !(action >= '1' && action <= '9')) {
      report->add(path, number, where,
                  std::string("'") + action + "' in column " + std::to_string(column + 1) +
                      " is no action (N, Q, 1 to 9): a run that comes to take it ends with ZEB0027");
    }
  }
  const std::string word =
      line.substr(static_cast<size_t>(fieldCommand.first), static_cast<size_t>(fieldCommand.width()));
  const char16_t agent = static_cast<unsigned char>(line[static_cast<size_t>(fieldAgent.first)]);
  if (!makesCommand(agent, TRequest::commandCode(String(word.c_str())))) {
    report->add(path, number, where,
                "'" + word + "' is no command of the " + familyOfAgent(agent).name + " agent (letter '" +
                    std::string(1, line[static_cast<size_t>(fieldAgent.first)]) +
                    "'): a GUI file of that agent fails there");
  }
}

// The rule file: there, readable, not empty, lines that zeb's line reader
// takes, a section at least, placeholders that mean what they seem to.
void checkRuleFile(const std::string& path, int settingLine, const std::string& settingsPath, Report* report) {
  platform::FileStatus status;
  if (platform::statPath(path.c_str(), &status) && !status.isRegular) {
    report->add(settingsPath, settingLine, "RuleFile",
                "'" + path + "' is no regular file: every submission fails");
    return;
  }
  std::vector<std::string> lines;
  if (!readLines(path, "RuleFile", "every submission fails (ZEB0006)", &lines, report)) return;
  if (lines.empty()) {
    report->add(path, 0, "RuleFile", "empty: no GUI request gives a request line");
    return;
  }
  std::string section;
  bool sectionSeen = false;
  std::map<std::string, int> sections;  // the line of each section's first header
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string line = trimmed(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (isSectionHeader(line)) {
      section = line.substr(1, line.size() - 2);
      sectionSeen = true;
      const auto first = sections.find(lowerCase(section));
      if (first != sections.end()) {
        report->add(path, number, line,
                    "named again: only the section of line " + std::to_string(first->second) + " is used");
      } else {
        sections[lowerCase(section)] = number;
      }
      continue;
    }
    if (section.empty()) continue;
    checkPlaceholders(path, number, section, line, report);
    checkRequestTemplate(path, number, section, line, report);
  }
  if (!sectionSeen) report->add(path, 0, "RuleFile", "no section: every submission fails (ZEB0006)");
}

// The request folders: each topology's "requests" needs its "temp", where
// the submission keeps the credentials for the termination runs.
void checkRequestFolders(const std::string& kovDirectory, Report* report) {
  const std::string topology = kovDirectory + "topology";
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::listDirectory(topology.c_str(), &entries)) {
    report->add(topology, 0, "topology",
                "cannot be read: " + platform::lastErrorText() + ": no termination call finds a waiting file");
    return;
  }
  const char separator = static_cast<char>(File::separatorChar);
  for (const platform::DirectoryEntry& e : entries) {
    if (!e.isDirectory || e.name == "." || e.name == "..") continue;
    // A callback looks for the lower-cased topology name; only where names
    // are compared with their case (not on Windows) does a capital cost.
    if (separator == '/' &&
        std::any_of(e.name.begin(), e.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      report->add(topology + separator + e.name, 0, "topology",
                  "not lower case: a callback looks for '" + lowerCase(e.name) +
                      "', so no callback finds a file here (ZEB0007)");
    }
    const std::string requests = topology + separator + e.name + separator + "requests";
    platform::FileStatus status;
    if (!platform::statPath(requests.c_str(), &status) || !status.isDirectory) continue;
    if (!platform::accessPath(requests.c_str(), platform::accessWrite)) {
      report->add(requests, 0, "requests", "cannot be written: zeb cannot rename its request files there");
    }
    const std::string temp = requests + separator + "temp";
    if (!platform::statPath(temp.c_str(), &status) || !status.isDirectory) {
      report->add(requests, 0, "temp",
                  "missing: the credentials given with /U and /P would not reach the termination runs");
    } else if (!platform::accessPath(temp.c_str(), platform::accessWrite)) {
      report->add(requests, 0, "temp",
                  "cannot be written: the credentials given with /U and /P would not reach the termination runs");
    }
  }
}

}  // namespace

int checkInstallation(std::string* output) {
  Report report;
  const char* kovPath = platform::getEnvironment("KOVPATH");
  if (kovPath == nullptr || kovPath[0] == 0) {
    report.add("KOVPATH", 0, "KOVPATH", "not set: zeb ends with status 3 (ZEB0017)");
    *output = report.text();
    return 1;
  }
  platform::FileStatus status;
  if (!platform::statPath(kovPath, &status) || !status.isDirectory) {
    report.add("KOVPATH", 0, "KOVPATH",
               std::string("'") + kovPath + "' is no folder: zeb ends with status 4 (ZEB0016)");
    *output = report.text();
    return 1;
  }
  const std::string separator(1, static_cast<char>(File::separatorChar));
  std::string kovDirectory = kovPath;
  if (kovDirectory.compare(kovDirectory.size() - 1, 1, separator) != 0) kovDirectory += separator;
  const std::string binDirectory = kovDirectory + "bin" + separator;
  const std::string settingsPath = binDirectory + "zeb.ini";

  const std::map<std::string, Setting> settings = checkSettingsFile(settingsPath, &report);
  auto valueOf = [&](const char* key, const std::string& fallback, int* line) {
    const auto found = settings.find(key);
    *line = found == settings.end() ? 0 : found->second.line;
    return found == settings.end() ? fallback : found->second.value;
  };

  int line = 0;
  std::string tracePath = valueOf(settingkey::TracePath, binDirectory, &line);
  if (tracePath.empty()) tracePath = ".";
  if (!platform::statPath(tracePath.c_str(), &status) || !status.isDirectory) {
    report.add(settingsPath, line, settingkey::TracePath,
               "'" + tracePath + "' is no folder: the trace and the message log are lost");
  } else if (!platform::accessPath(tracePath.c_str(), platform::accessWrite)) {
    report.add(settingsPath, line, settingkey::TracePath,
               "'" + tracePath + "' cannot be written: the trace and the message log are lost");
  } else {
    // The files themselves: one left by a run of another account (root after
    // a log rotation) takes no line of this account's runs.
    const std::string folder =
        tracePath.back() == static_cast<char>(File::separatorChar) ? tracePath : tracePath + separator;
    for (const char* name : {"zeblog.txt", "zebtrace1.txt", "zebtrace2.txt"}) {
      const std::string file = folder + name;
      if (platform::statPath(file.c_str(), &status) &&
          !platform::accessPath(file.c_str(), platform::accessWrite)) {
        report.add(file, 0, name,
                   "cannot be written by this account: its runs lose these lines (said only on standard error)");
      }
    }
  }

  // Half a GUI address: every finished file ends with ZEB0003.
  int nameLine = 0;
  int portLine = 0;
  const bool named = !valueOf(settingkey::GuiInetName, "", &nameLine).empty();
  const std::string port = valueOf(settingkey::GuiInetPort, "", &portLine);
  std::string why;
  const bool ported = !port.empty() && judgeSetting(settingkey::GuiInetPort, port, &why) == SettingVerdict::fine &&
                      port.find_first_not_of('0') != std::string::npos;
  if (named != ported) {
    report.add(settingsPath, named ? nameLine : portLine,
               named ? settingkey::GuiInetName : settingkey::GuiInetPort,
               std::string("set without ") + (named ? settingkey::GuiInetPort : settingkey::GuiInetName) +
                   ": the GUI is never notified, and every finished file ends with ZEB0003");
  }

  const std::string ruleFile = valueOf(settingkey::RuleFile, binDirectory + "request.rul", &line);
  if (!ruleFile.empty()) checkRuleFile(ruleFile, line, settingsPath, &report);

  // The agents' tools that a run starts on this machine, the built-in ones
  // of a missing key included. An empty value says the site has no agent
  // of that family: nothing to search.
  for (const FamilySetting* setting : familySettings()) {
    if (!setting->namesProgram) continue;
    const char* key = setting->key;
    const bool given = settings.count(key) > 0;
    const std::string tool =
        given ? valueOf(key, "", &line) : (setting->builtIn != nullptr ? setting->builtIn().toMultiByte() : "");
    if (!given) line = 0;
    // One program, as a run takes it: blanks belong to the path, double
    // quotes around it are dropped.
    if (tool.empty()) continue;
    const std::string program = ArgumentVector::programElement(String(tool.c_str())).toMultiByte();
    const programsearch::Style style = pathrules::hostRules() == pathrules::windowsRules
                                           ? programsearch::windowsStyle
                                           : programsearch::posixStyle;
    if (!programsearch::startableLength(program, style)) {
      report.add(settingsPath, line, key,
                 "'" + tool + "' is a path of 260 characters or more: Windows starts no program there");
    } else if (!platform::findsProgramFile(program)) {
      report.add(settingsPath, line, key,
                 "'" + tool + "' " + (given ? "" : "(the default) ") +
                     "names no executable program (searched as a run searches)" +
                     (given ? "" : ": set the key, or set it empty where this agent is not used"));
    }
  }

  checkRequestFolders(kovDirectory, &report);
  *output = report.text();
  return report.count() == 0 ? 0 : 1;
}
