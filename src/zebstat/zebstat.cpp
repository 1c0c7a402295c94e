// SPDX-License-Identifier: Apache-2.0
#include "zebstat/zebstat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/trequestfilename.h"
#include "driver/zebsettings.h"
#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/jfiledescriptor.h"
#include "rado/joutputstream.h"
#include "rado/jprintwriter.h"
#include "rado/jrandomaccessfile.h"
#include "rado/platform_env.h"
#include "rado/platform_time.h"
#include "rado/trace.h"
#include "rado/trequest.h"

namespace {

const char* const kUsage =
    "usage: zebstat [--json] [--stale HOURS] [FOLDER...]\n"
    "       zebstat [--json] FILE\n"
    "Lists the request files below KOVPATH/topology/*/requests (or in the\n"
    "folders given): topology, base name, server, sequence number, phase,\n"
    "requests per state, age, and the line of a waiting request. With FILE,\n"
    "shows that file's requests and the message-log lines that name it.\n"
    "  --stale HOURS  only files waiting for an agent for HOURS or more\n"
    "  --json         the same data as one JSON object\n";

// The state words in the order of their codes ("null" 0 ... "wait" 4).
const char* const kStateWords[] = {"null", "done", "fail", "skip", "wait"};
const int kStateCount = 5;

struct Request {
  int number;  // 1 for the file's first request line
  std::string agent, failureAction, successAction, state, command, parameters, line;
  int sequence;
};

struct RequestFile {
  std::string path, topology, base, server, phase;
  int sequence = 0;
  int counts[kStateCount] = {0, 0, 0, 0, 0};
  long long ageSeconds = -1;  // since the last write; -1 when unknown
  std::string waitingLine;    // the first "wait" request, as written
  std::vector<Request> requests;
};

struct Installation {
  String kovDirectory;  // empty when KOVPATH is not set
  String messageLog;    // empty when unknown
};

// Text output goes through rado's standard output with bare line feeds, so
// that the lines can be piped into the usual tools.
void out(const std::string& text) { standardOutput->print(text.c_str(), static_cast<int>(text.size())); }

void complain(const std::string& text) {
  FileOutputStream stream(FileDescriptor::err());
  PrintWriter err(&stream, true);
  std::string line = "zebstat: " + text + "\n";
  err.print(line.c_str(), static_cast<int>(line.size()));
  err.flush();
}

std::string narrow(const String& s) { return std::string(s.toMultiByte()); }

bool isWaitingPhase(const std::string& phase) {
  return phase != "parsing" && phase != "ready" && phase != "failed";
}

// "parsing", "waiting", "ready" or "failed": what the phase says of the file.
std::string condition(const RequestFile& f) { return isWaitingPhase(f.phase) ? "waiting" : f.phase; }

// The last component of a path, trailing separators ignored.
std::string lastComponent(std::string path) {
  while (path.size() > 1 && path.back() == static_cast<char>(File::separatorChar)) path.pop_back();
  size_t slash = path.rfind(static_cast<char>(File::separatorChar));
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(std::string path) {
  while (path.size() > 1 && path.back() == static_cast<char>(File::separatorChar)) path.pop_back();
  size_t slash = path.rfind(static_cast<char>(File::separatorChar));
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A folder named "requests" belongs to the topology that holds it.
std::string topologyOf(const std::string& folder) {
  if (lastComponent(folder) != "requests") return "-";
  return lastComponent(parentOf(folder));
}

// Where zeb's settings put things: the KOV directory, the request-file-name
// separator and the message log. zeb.ini is read, never written.
Installation readInstallation() {
  Installation inst;
  const char* kovPath = platform::getEnvironment("KOVPATH");
  if (kovPath == nullptr) return inst;
  inst.kovDirectory = String(kovPath);
  if (!inst.kovDirectory.endsWith(File::separator)) inst.kovDirectory.append(File::separator);
  String binDirectory(inst.kovDirectory);
  binDirectory.append("bin").append(File::separator);
  String tracePath = binDirectory;
  File settingsFile(binDirectory, u"zeb.ini");
  if (settingsFile.exists()) {
    TProfile profile(settingsFile);
    tracePath = profile.getString("Options", settingkey::TracePath, binDirectory.toMultiByte());
    String separator = profile.getString("Options", settingkey::ZebSeparator, "");
    if (separator.length() > 0) TRequestFileName::setSeparator(separator.charAt(0));
  }
  inst.messageLog = File(tracePath, u"zeblog.txt").getPath();
  return inst;
}

// Hands each whole line of a file to the visitor, line ends removed; the
// line reader gives long lines in pieces. False when the file cannot be read.
template <typename Visitor>
bool forEachLine(const File& file, Visitor visit) {
  RandomAccessFile reader(file, u"r");
  if (!reader.getFD().valid()) return false;
  String line;
  bool pending = false;
  for (;;) {
    String piece = reader.readLine();
    if (piece.length() == 0) break;
    line.append(piece);
    pending = true;
    if (piece.charAt(piece.length() - 1) == u'\n') {
      visit(line.trimRight());
      line = String();
      pending = false;
    }
  }
  if (pending) visit(line.trimRight());
  return true;
}

bool readRequestFile(const std::string& folder, const String& name, long long now, RequestFile* f) {
  File file(String(folder.c_str()), name);
  f->path = narrow(file.getPath());
  f->topology = topologyOf(folder);
  TRequestFileName fields(name);
  f->base = narrow(fields.getBase());
  f->server = narrow(fields.getServerName());
  f->sequence = fields.getSequenceNumber();
  f->phase = narrow(fields.getPhase());
  const long long written = static_cast<unsigned>(file.lastWriteTime());
  if (written > 0 && now >= 0) f->ageSeconds = now - written;

  int number = 0;
  return forEachLine(file, [f, &number](const String& raw) {
    String text(raw);
    text.trim();
    if (text.length() == 0 || text.charAt(0) == u';') return;
    TRequest request;
    if (request.assignLine(text) == 0) return;
    Request r;
    r.number = ++number;
    r.agent = narrow(String(text.substring(0, 0)));
    r.failureAction = narrow(String(text.substring(2, 2)));
    r.successAction = narrow(String(text.substring(4, 4)));
    r.state = narrow(TRequest::stateWord(request.getState()));
    r.sequence = request.getSequenceNumber();
    r.command = narrow(text.substring(17, std::min(20, text.length() - 1)));
    r.parameters = narrow(request.getParameters());
    r.line = narrow(text);
    if (request.getState() >= 0 && request.getState() < kStateCount) ++f->counts[request.getState()];
    if (request.getState() == stateWait && f->waitingLine.empty()) f->waitingLine = r.line;
    f->requests.push_back(r);
  });
}

// The request files of one folder: regular files whose names hold the
// separator (the GUI's own files and the "temp" folder of data files do not).
bool listFolder(const std::string& folder, long long now, std::vector<RequestFile>* files) {
  File directory(String(folder.c_str()));
  if (!directory.isDirectory()) return false;
  StringArray names = directory.list();
  std::vector<String> chosen;
  for (int i = 0; i < names.length(); ++i) {
    if (names[i].indexOf(TRequestFileName::getSeparator()) < 0) continue;
    if (!File(directory, names[i]).isFile()) continue;
    chosen.push_back(names[i]);
  }
  std::sort(chosen.begin(), chosen.end(), [](const String& a, const String& b) { return narrow(a) < narrow(b); });
  for (const String& name : chosen) {
    RequestFile f;
    if (readRequestFile(folder, name, now, &f)) files->push_back(f);
  }
  return true;
}

// KOVPATH/topology/*/requests, topologies in name order.
std::vector<std::string> defaultFolders(const Installation& inst) {
  std::vector<std::string> folders;
  String topologyPath(inst.kovDirectory);
  topologyPath.append("topology");
  File topology(topologyPath);
  StringArray names = topology.list();
  std::vector<std::string> sorted;
  for (int i = 0; i < names.length(); ++i) sorted.push_back(narrow(names[i]));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) {
    File requests(File(topology, String(name.c_str())), u"requests");
    if (requests.isDirectory()) folders.push_back(narrow(requests.getPath()));
  }
  return folders;
}

std::string formatAge(long long seconds) {
  if (seconds < 0) return "?";
  char buffer[32];
  if (seconds < 60) {
    std::snprintf(buffer, sizeof buffer, "%llds", seconds);
  } else if (seconds < 3600) {
    std::snprintf(buffer, sizeof buffer, "%lldm", seconds / 60);
  } else if (seconds < 86400) {
    std::snprintf(buffer, sizeof buffer, "%lldh%02lldm", seconds / 3600, seconds % 3600 / 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lldd%02lldh", seconds / 86400, seconds % 86400 / 3600);
  }
  return buffer;
}

// Rows of cells printed in columns as wide as their widest cell; the last
// column is not padded. Columns flagged numeric are aligned on the right.
void printTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& numeric) {
  std::vector<size_t> width(numeric.size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(width[c] - row[c].size(), ' ');
      bool last = c + 1 == row.size();
      if (numeric[c]) {
        line += pad + row[c];
      } else {
        line += row[c] + (last ? "" : pad);
      }
      if (!last) line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out(line + "\n");
  }
}

// JSON text: quotes, backslashes and controls escaped; each byte of the
// stored text is one character, so bytes above 127 become \u00XX.
std::string json(const std::string& text) {
  std::string result = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      result += '\\';
      result += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      result += buffer;
    } else {
      result += static_cast<char>(c);
    }
  }
  return result + "\"";
}

std::string jsonFileFields(const RequestFile& f) {
  std::string s = "\"path\": " + json(f.path) + ", \"topology\": " + json(f.topology) +
                  ", \"base\": " + json(f.base) + ", \"server\": " + json(f.server) +
                  ", \"sequence\": " + std::to_string(f.sequence) + ", \"phase\": " + json(f.phase) +
                  ", \"condition\": " + json(condition(f)) + ", \"counts\": {";
  for (int i = 0; i < kStateCount; ++i) {
    s += std::string(i ? ", " : "") + json(kStateWords[i]) + ": " + std::to_string(f.counts[i]);
  }
  s += "}, \"age_seconds\": " + (f.ageSeconds < 0 ? std::string("null") : std::to_string(f.ageSeconds));
  s += ", \"waiting_request\": " + (f.waitingLine.empty() ? std::string("null") : json(f.waitingLine));
  return s;
}

void printList(const std::vector<RequestFile>& files, bool asJson) {
  if (asJson) {
    out("{\"files\": [");
    for (size_t i = 0; i < files.size(); ++i)
      out(std::string(i ? ",\n  " : "\n  ") + "{" + jsonFileFields(files[i]) + "}");
    out(files.empty() ? "]}\n" : "\n]}\n");
    return;
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"TOPOLOGY", "BASE", "SERVER", "SEQ", "PHASE", "NULL", "DONE", "FAIL", "SKIP", "WAIT", "AGE",
                  "WAITING REQUEST"});
  for (const RequestFile& f : files) {
    std::vector<std::string> row{f.topology, f.base, f.server, std::to_string(f.sequence), f.phase};
    for (int i = 0; i < kStateCount; ++i) row.push_back(std::to_string(f.counts[i]));
    row.push_back(formatAge(f.ageSeconds));
    row.push_back(f.waitingLine);
    rows.push_back(row);
  }
  printTable(rows, {false, false, false, true, false, true, true, true, true, true, true, false});
}

// A message-log line names the file when it holds the file's base name
// right after a path separator or a quote, followed by the name separator
// (a request file's name) or a quote (the GUI's submitted file).
bool namesFile(const std::string& line, const std::string& base, char separator) {
  for (char before : {static_cast<char>(File::separatorChar), '\''}) {
    for (char after : {separator, '\''}) {
      if (line.find(std::string(1, before) + base + after) != std::string::npos) return true;
    }
  }
  return false;
}

int showFile(const std::string& path, const Installation& inst, bool asJson) {
  RequestFile f;
  if (!readRequestFile(parentOf(path), String(lastComponent(path).c_str()), platform::currentTime(), &f)) {
    complain("cannot read " + path);
    return 1;
  }
  f.path = path;
  std::vector<std::string> messages;
  bool logReadable = false;
  if (inst.messageLog.length() > 0) {
    const char separator = static_cast<char>(TRequestFileName::getSeparator());
    logReadable = forEachLine(File(inst.messageLog), [&](const String& line) {
      std::string text = narrow(line);
      if (namesFile(text, f.base, separator)) messages.push_back(text);
    });
  }
  const std::string logPath = narrow(inst.messageLog);

  if (asJson) {
    std::string s = "{" + jsonFileFields(f) + ",\n \"requests\": [";
    for (size_t i = 0; i < f.requests.size(); ++i) {
      const Request& r = f.requests[i];
      s += std::string(i ? ",\n  " : "\n  ") + "{\"number\": " + std::to_string(r.number) +
           ", \"agent\": " + json(r.agent) + ", \"failure_action\": " + json(r.failureAction) +
           ", \"success_action\": " + json(r.successAction) + ", \"state\": " + json(r.state) +
           ", \"sequence\": " + std::to_string(r.sequence) + ", \"command\": " + json(r.command) +
           ", \"parameters\": " + json(r.parameters) + "}";
    }
    s += f.requests.empty() ? "],\n" : "\n ],\n";
    s += " \"message_log\": " + (logPath.empty() ? std::string("null") : json(logPath)) + ",\n \"messages\": [";
    for (size_t i = 0; i < messages.size(); ++i) s += std::string(i ? ",\n  " : "\n  ") + json(messages[i]);
    s += messages.empty() ? "]}\n" : "\n ]}\n";
    out(s);
    return 0;
  }

  std::string counts;
  for (int i = 0; i < kStateCount; ++i)
    counts += std::string(i ? ", " : "") + std::to_string(f.counts[i]) + " " + kStateWords[i];
  printTable({{"file", f.path},
              {"topology", f.topology},
              {"base", f.base},
              {"server", f.server},
              {"sequence", std::to_string(f.sequence)},
              {"phase", f.phase + " (" + condition(f) + ")"},
              {"age", formatAge(f.ageSeconds)},
              {"requests", counts}},
             {false, false});
  out("\n");
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"#", "AGENT", "ON FAILURE", "ON SUCCESS", "STATE", "SEQ", "COMMAND", "PARAMETERS"});
  for (const Request& r : f.requests) {
    rows.push_back({std::to_string(r.number), r.agent, r.failureAction, r.successAction, r.state,
                    std::to_string(r.sequence), r.command, r.parameters});
  }
  printTable(rows, {true, false, false, false, false, true, false, false});
  out("\n");
  if (logPath.empty()) {
    out("message log: unknown (KOVPATH is not set)\n");
  } else if (!logReadable) {
    out("message log " + logPath + ": cannot be read\n");
  } else {
    out("message log " + logPath + ", lines naming " + f.base + ":\n");
    for (const std::string& m : messages) out(m + "\n");
  }
  return 0;
}

// Hours as a decimal number, fractions allowed; false for anything else.
bool parseHours(const char* text, double* hours) {
  char* end = nullptr;
  *hours = std::strtod(text, &end);
  return end != text && *end == 0 && *hours >= 0;
}

}  // namespace

int zebstatMain(int argc, char** argv) {
  // Nothing of rado traces for this program: it must not write.
  Trace::setTraceThreshold(Trace::levelLog + 1);

  bool asJson = false;
  bool stale = false;
  double staleHours = 0;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      asJson = true;
    } else if (arg == "--stale") {
      if (i + 1 >= argc || !parseHours(argv[i + 1], &staleHours)) {
        complain("--stale needs a number of hours");
        return 2;
      }
      stale = true;
      ++i;
    } else if (arg == "--help" || arg == "-h") {
      out(kUsage);
      standardOutput->flush();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      complain("unknown option " + arg);
      FileOutputStream stream(FileDescriptor::err());
      PrintWriter err(&stream, true);
      err.print(kUsage);
      err.flush();
      return 2;
    } else {
      paths.push_back(arg);
    }
  }

  const Installation inst = readInstallation();
  int status = 0;
  if (paths.size() == 1 && !stale && File(String(paths[0].c_str())).isFile()) {
    status = showFile(paths[0], inst, asJson);
    standardOutput->flush();
    return status;
  }

  std::vector<std::string> folders = paths;
  if (folders.empty()) {
    if (inst.kovDirectory.length() == 0) {
      complain("KOVPATH is not set and no folder was given");
      return 1;
    }
    folders = defaultFolders(inst);
  }
  const long long now = platform::currentTime();
  std::vector<RequestFile> files;
  for (const std::string& folder : folders) {
    if (!listFolder(folder, now, &files)) {
      complain("cannot read folder " + folder);
      status = 1;
    }
  }
  if (stale) {
    const long long limit = static_cast<long long>(staleHours * 3600);
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [limit](const RequestFile& f) { return !isWaitingPhase(f.phase) || f.ageSeconds < limit; }),
        files.end());
  }
  printList(files, asJson);
  standardOutput->flush();
  return status;
}
