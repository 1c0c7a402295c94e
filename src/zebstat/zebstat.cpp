// SPDX-License-Identifier: Apache-2.0
#include "zebstat/zebstat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/zebsettings.h"
#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/platform_env.h"
#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/platform_lock.h"
#include "rado/platform_time.h"
#include "rado/trace.h"
#include "requests/trequest.h"
#include "zebstat/stattext.h"
#include "zebversion.h"

namespace {

const char* const usageText =
    "usage: zebstat [OPTION...] [FOLDER...]\n"
    "       zebstat [--json] FILE\n"
    "Lists the request files below KOVPATH/topology/*/requests (or in the\n"
    "folders given): topology, base name, server, sequence number, phase,\n"
    "state, requests per state, age, and the line of a waiting request. With\n"
    "FILE, shows that file's requests and the message-log lines that name it.\n"
    "  --stale HOURS      only files waiting for their agent, or running\n"
    "                     unchanged, HOURS or more, every stuck file and\n"
    "                     every file changed in the future; nothing at all\n"
    "                     when none\n"
    "  --orphans          the data files in temp/ that no unfinished request\n"
    "                     file owns (they may hold passwords)\n"
    "  --state STATE      only files in STATE: running, waiting, stuck,\n"
    "                     ready, failed (may be repeated)\n"
    "  --topology NAME    only the files of that topology (may be repeated)\n"
    "  --sort name|age    by topology and name (default), or oldest first\n"
    "  --no-headers       no header line and no summary\n"
    "  --json             the same data as one JSON object\n"
    "  --log-since HOURS  the [E] and [F] lines of the message log (and of\n"
    "                     zeblog.txt.1, ...) of the last HOURS\n"
    "  --metrics          the text exposition format for a node exporter's\n"
    "                     textfile collector\n"
    "  --output FILE      with --metrics: replace FILE whole\n"
    "  --monitor          one line for a monitoring plug-in, exit status\n"
    "                     0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN\n"
    "  --warning HOURS    with --monitor: WARNING when a file has waited, or\n"
    "                     run unchanged, HOURS or more\n"
    "  --critical HOURS   with --monitor: CRITICAL for the same\n"
    "  -h, --help         this text\n"
    "  -V, --version      the version\n"
    "Exit status: 0 nothing needs an operator, 1 a stuck, stale (with\n"
    "--stale), future-dated or orphaned file, 2 usage error, 3 something\n"
    "could not be read.\n";

// zeb reads request lines of at most this many bytes; a longer one is shown
// cut. Message-log lines carry two paths at most.
const size_t requestLineLimit = 1023;
const size_t logLineLimit = 4096;

// The largest --stale: a hundred years. More is a typing error, not a wish
// to see nothing.
const double maximumStaleHours = 876000;

const char* const stateWords[] = {"null", "done", "fail", "skip", "wait"};
const int stateCount = 5;
const int stateWaitCode = 4;

enum class State { running, waiting, stuck, ready, failed };
const char* const fileStates[] = {"running", "waiting", "stuck", "ready", "failed"};
const char* stateName(State s) { return fileStates[static_cast<int>(s)]; }

// The exit statuses a monitor reads.
const int exitFine = 0;
const int exitAttention = 1;
const int exitUsage = 2;
const int exitCouldNotLook = 3;

// A monitoring plug-in's statuses.
const int exitMonitorOk = 0;
const int exitMonitorWarning = 1;
const int exitMonitorCritical = 2;
const int exitMonitorUnknown = 3;

struct Request {
  int number = 0;  // 1 for the file's first request line
  std::string agent, failureAction, successAction, state, sequence, command, parameters, line;
  size_t length = 0;  // of the whole line as written
  bool cut = false;   // longer than zeb reads: only the first part is kept
};

struct RequestFile {
  std::string path, topology, base, server, sequence, phase;
  State state = State::waiting;
  long long modified = -1;  // seconds since 1970, -1 when unknown
  long long age = -1;
  int counts[stateCount] = {0, 0, 0, 0, 0};
  bool hasWaiting = false;
  Request waiting;  // the first "wait" request
  bool numberMismatch = false;
  bool future = false;  // unfinished, last written after now: the clock was set back
  bool stale = false;
  std::vector<Request> requests;
};

struct Orphan {
  std::string path, topology;
  long long modified = -1, age = -1;
};

struct Problem {
  std::string kind, path, detail;
};

struct Options {
  bool json = false, noHeaders = false, orphans = false, stale = false, byAge = false, monitor = false;
  double staleHours = 0;
  double warningHours = -1, criticalHours = -1;  // -1: not given
  double logHours = -1;                          // --log-since; -1: not given
  bool metrics = false;
  std::string output;  // --output: the file --metrics replaces
  std::vector<std::string> topologies, states, paths;
};

struct Installation {
  std::string kovDirectory;  // empty when KOVPATH is not set
  std::string messageLog;    // empty when unknown
  char separator = '#';
};

// Everything that was looked at.
struct Findings {
  std::vector<RequestFile> files;
  std::vector<Orphan> orphans;
  std::vector<Problem> problems;
  bool couldNotLook = false;
};

// The path separator, asked for at each use: a namespace-scope copy could be
// made before File's own is.
char pathSeparator() { return static_cast<char>(File::separatorChar); }

void writeError(const std::string& text) {
  const std::string line = "zebstat: " + text + "\n";
  // Standard error is the last resort: there is nowhere to report its loss.
  (void)platform::writeFd(2, line.data(), static_cast<int>(line.size()));
}

// What could not be read: named on standard error with the reason, and
// kept for the JSON form and the exit status.
void cannotRead(Findings* found, const std::string& path, const std::string& reason) {
  writeError("cannot read " + stattext::shown(path) + ": " + reason);
  found->problems.push_back({"unreadable", path, reason});
  found->couldNotLook = true;
}

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == pathSeparator()) return folder + name;
  return folder + pathSeparator() + name;
}

std::string lastComponent(std::string path) {
  while (path.size() > 1 && path.back() == pathSeparator()) path.pop_back();
  const size_t slash = path.rfind(pathSeparator());
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(std::string path) {
  while (path.size() > 1 && path.back() == pathSeparator()) path.pop_back();
  const size_t slash = path.rfind(pathSeparator());
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A folder named "requests" belongs to the topology that holds it.
std::string topologyOf(const std::string& folder) {
  if (lastComponent(folder) != "requests") return "-";
  return lastComponent(parentOf(folder));
}

bool isFinished(const std::string& phase) { return phase == "ready" || phase == "failed"; }

// A number as zeb's integer reader takes it (an optional "-", the digits up
// to the first other character, 0 without digits), written out whole: a
// number too large for zeb's 32 bits is shown as written, not wrapped.
std::string numberText(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == i) return "0";
  return (negative ? "-" : "") + text.substr(i, end - i);
}

// zeb's trimmable characters: codes 0-32 and 127-159.
bool trimmable(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= 32 || (u >= 127 && u <= 159);
}

// One field of a trimmed request line, cut where the line ends.
std::string field(const std::string& text, const TRequestField& f) {
  const size_t first = static_cast<size_t>(f.first);
  if (first >= text.size()) return std::string();
  return f.last == TRequestField::toLineEnd ? text.substr(first)
                                            : text.substr(first, static_cast<size_t>(f.width()));
}

// A request line as zeb parses it: trimmed, at least requestMinimumLength
// characters, the fields in fixed columns. False for comments and short lines.
bool parseRequest(const std::string& raw, size_t length, Request* r) {
  size_t begin = 0;
  size_t end = raw.size();
  while (begin < end && trimmable(raw[begin])) ++begin;
  while (end > begin && trimmable(raw[end - 1])) --end;
  const std::string text = raw.substr(begin, end - begin);
  if (text.size() < static_cast<size_t>(requestMinimumLength) || text[0] == ';') return false;
  r->agent = field(text, fieldAgent);
  r->failureAction = field(text, fieldFailureAction);
  r->successAction = field(text, fieldSuccessAction);
  const std::string word = field(text, fieldState);
  r->state = stateWords[0];  // an unknown word reads as "null", as in zeb
  for (const char* w : stateWords) {
    if (word == w) r->state = w;
  }
  r->sequence = numberText(field(text, fieldSequenceNumber));
  r->command = field(text, fieldCommand);
  r->parameters = field(text, fieldParameters);
  r->line = text;
  r->length = length;
  r->cut = length > requestLineLimit;
  return true;
}

int stateCode(const std::string& word) {
  for (int i = 0; i < stateCount; ++i) {
    if (word == stateWords[i]) return i;
  }
  return 0;
}

// The four fields of a request file's name, split as zeb splits them (a
// run of separators counts as one).
void splitName(const std::string& name, char separator, RequestFile* f) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find(separator, start);
    if (end == std::string::npos) end = name.size();
    if (end > start) fields.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  f->base = fields.size() > 0 ? fields[0] : std::string();
  f->server = fields.size() > 1 ? fields[1] : "none";
  f->sequence = numberText(fields.size() > 2 ? fields[2] : "0");
  f->phase = fields.size() > 3 ? fields[3] : "parsing";
}

// What the file needs: a run holds it (running); finished (ready, failed);
// a "#parsing" file, or a waiting one whose waiting request does not carry
// the name's number, that no run holds was left by a run that died (stuck);
// otherwise it waits for its agent.
State stateOf(const RequestFile& f, platform::LockProbe probe) {
  if (f.phase == "ready") return State::ready;
  if (f.phase == "failed") return State::failed;
  if (probe == platform::probeHeld) return State::running;
  if (f.phase == "parsing") return State::stuck;
  if (!f.hasWaiting || f.numberMismatch) return State::stuck;
  return State::waiting;
}

// Reads one request file. False when it could not be read (the problem is
// recorded) or has gone since the folder was listed (renamed by a run).
bool readRequestFile(const std::string& folder, const std::string& name, const Installation& inst, long long now,
                     bool keepRequests, Findings* found, RequestFile* f) {
  f->path = join(folder, name);
  f->topology = topologyOf(folder);
  splitName(name, inst.separator, f);

  platform::LockProbe probe = platform::probeFree;
  if (!isFinished(f->phase)) {
    probe = platform::probeLock(f->path.c_str());
    if (probe == platform::probeMissing) return false;
    if (probe == platform::probeError) {
      cannotRead(found, f->path, platform::lastErrorText());
      return false;
    }
  }
  const int fd = platform::openFile(f->path.c_str(), platform::openRead);
  if (fd < 0) {
    const std::string reason = platform::lastErrorText();
    platform::FileStatus status;
    if (!platform::statPath(f->path.c_str(), &status)) return false;  // renamed meanwhile
    cannotRead(found, f->path, reason);
    return false;
  }
  platform::FileStatus status;
  if (platform::statPath(f->path.c_str(), &status)) {
    f->modified = status.lastWriteTime;
    if (now >= 0) f->age = std::max(0LL, now - status.lastWriteTime);
    f->future = now >= 0 && status.lastWriteTime > now && !isFinished(f->phase);
  }
  stattext::LineReader reader(fd, requestLineLimit);
  std::string line;
  size_t length = 0;
  int number = 0;
  while (reader.next(&line, &length)) {
    Request r;
    if (!parseRequest(line, length, &r)) continue;
    r.number = ++number;
    const int code = stateCode(r.state);
    ++f->counts[code];
    if (code == stateWaitCode && !f->hasWaiting) {
      f->hasWaiting = true;
      f->waiting = r;
    }
    if (keepRequests) f->requests.push_back(r);
  }
  const bool failed = reader.failed();
  const std::string reason = failed ? platform::lastErrorText() : std::string();
  (void)platform::closeFd(fd);  // only read
  if (failed) {
    cannotRead(found, f->path, reason);
    return false;
  }
  f->numberMismatch = f->hasWaiting && f->waiting.sequence != f->sequence;
  f->state = stateOf(*f, probe);
  return true;
}

// A data file temp/<base>, or what a killed save left, temp/<base>.<pid>.tmp,
// belongs to the request file of that base while the file is unfinished, and
// to the GUI's file <base> that waits for its submission.
bool isOwned(const std::string& name, const std::set<std::string>& owners) {
  if (owners.count(name) > 0) return true;
  const std::string tmp = ".tmp";
  if (name.size() <= tmp.size() || name.compare(name.size() - tmp.size(), tmp.size(), tmp) != 0) return false;
  const std::string stem = name.substr(0, name.size() - tmp.size());
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot + 1 == stem.size()) return false;
  for (size_t i = dot + 1; i < stem.size(); ++i) {
    if (stem[i] < '0' || stem[i] > '9') return false;
  }
  return owners.count(stem.substr(0, dot)) > 0;
}

bool listEntries(const std::string& folder, std::vector<platform::DirectoryEntry>* entries, Findings* found) {
  if (!platform::listDirectory(folder.c_str(), entries)) {
    cannotRead(found, folder, platform::lastErrorText());
    return false;
  }
  entries->erase(std::remove_if(entries->begin(), entries->end(),
                                [](const platform::DirectoryEntry& e) { return e.name == "." || e.name == ".."; }),
                 entries->end());
  std::sort(entries->begin(), entries->end(),
            [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

// The request files of one folder (regular files whose names hold the
// separator) and the data files of its "temp" folder that nothing owns.
void lookAtFolder(const std::string& folder, const Installation& inst, long long now, Findings* found) {
  std::vector<platform::DirectoryEntry> entries;
  if (!listEntries(folder, &entries, found)) return;
  std::set<std::string> owners;
  bool hasTemp = false;
  for (const platform::DirectoryEntry& e : entries) {
    const std::string path = join(folder, e.name);
    platform::FileStatus status;
    if (!platform::statPath(path.c_str(), &status)) {
      // A request file's name that leads nowhere (a dangling link); a name
      // that has gone since the listing was renamed by a run.
      const std::string reason = platform::lastErrorText();
      if (e.name.find(inst.separator) != std::string::npos && platform::isSymbolicLink(path.c_str()))
        cannotRead(found, path, reason);
      continue;
    }
    if (status.isDirectory) {
      hasTemp = hasTemp || e.name == "temp";
      continue;
    }
    if (!status.isRegular) continue;
    if (e.name.find(inst.separator) == std::string::npos) {
      owners.insert(e.name);  // the GUI's file, not yet submitted
      continue;
    }
    // The name decides: a file named as an unfinished request file owns
    // its data file even when its content cannot be read (the data file
    // holds the credentials its next run needs).
    RequestFile named;
    splitName(e.name, inst.separator, &named);
    if (!isFinished(named.phase)) owners.insert(named.base);
    RequestFile f;
    if (!readRequestFile(folder, e.name, inst, now, false, found, &f)) continue;
    found->files.push_back(std::move(f));
  }
  if (!hasTemp) return;
  const std::string temp = join(folder, "temp");
  std::vector<platform::DirectoryEntry> data;
  if (!listEntries(temp, &data, found)) return;
  for (const platform::DirectoryEntry& e : data) {
    Orphan o;
    o.path = join(temp, e.name);
    platform::FileStatus status;
    if (!platform::statPath(o.path.c_str(), &status) || !status.isRegular || isOwned(e.name, owners)) continue;
    o.topology = topologyOf(folder);
    o.modified = status.lastWriteTime;
    if (now >= 0) o.age = std::max(0LL, now - status.lastWriteTime);
    found->orphans.push_back(o);
  }
}

// Where zeb's settings put things: the KOV directory, the request-file-name
// separator and the message log. zeb.ini is read, never written; a separator
// that zeb refuses is replaced by "#" as zeb does.
Installation readInstallation(Findings* found) {
  Installation inst;
  const char* kovPath = platform::getEnvironment("KOVPATH");
  if (kovPath == nullptr || kovPath[0] == 0) return inst;
  inst.kovDirectory = kovPath;
  if (inst.kovDirectory.back() != pathSeparator()) inst.kovDirectory += pathSeparator();
  const std::string binDirectory = inst.kovDirectory + "bin" + pathSeparator();
  std::string tracePath = binDirectory;
  const std::string settings = binDirectory + "zeb.ini";
  const int fd = platform::openFile(settings.c_str(), platform::openRead);
  if (fd < 0) {
    cannotRead(found, settings, platform::lastErrorText() + " (zeb cannot run without it)");
  } else {
    (void)platform::closeFd(fd);  // only read
    TProfile profile{String(settings.c_str())};
    tracePath =
        std::string(profile.getString("Options", settingkey::TracePath, binDirectory.c_str()).toMultiByte());
    const String separator = profile.getString("Options", settingkey::ZebSeparator, "");
    if (separator.length() > 0 && separatorProblem(separator.charAt(0)) == nullptr) {
      inst.separator = static_cast<char>(separator.charAt(0));
    }
  }
  inst.messageLog = std::string(File(String(tracePath.c_str()), u"zeblog.txt").getPath().toMultiByte());
  return inst;
}

// KOVPATH/topology/*/requests, topologies in name order. A topology folder
// without "requests" has nothing to show; one that cannot be read is named.
std::vector<std::string> defaultFolders(const Installation& inst, Findings* found) {
  std::vector<std::string> folders;
  if (inst.kovDirectory.empty()) {
    writeError("KOVPATH is not set (or empty), and no folder was given: nowhere to look");
    found->problems.push_back({"unreadable", "", "KOVPATH is not set"});
    found->couldNotLook = true;
    return folders;
  }
  const std::string topology = inst.kovDirectory + "topology";
  platform::FileStatus status = {};
  if (!platform::statPath(topology.c_str(), &status) || !status.isDirectory) {
    const std::string reason = platform::lastErrorText();
    writeError("KOVPATH names no KOV directory: " + stattext::shown(topology) + " is no folder" +
               (status.isDirectory ? "" : " (" + reason + ")"));
    found->problems.push_back({"unreadable", topology, "no topology folder"});
    found->couldNotLook = true;
    return folders;
  }
  std::vector<platform::DirectoryEntry> entries;
  if (!listEntries(topology, &entries, found)) return folders;
  for (const platform::DirectoryEntry& e : entries) {
    const std::string requests = join(join(topology, e.name), "requests");
    if (platform::statPath(requests.c_str(), &status)) {
      if (status.isDirectory) folders.push_back(requests);
      continue;
    }
    // Missing, or in a topology folder that cannot be read.
    std::vector<platform::DirectoryEntry> inside;
    const std::string folder = join(topology, e.name);
    if (!platform::statPath(folder.c_str(), &status) || !status.isDirectory) continue;
    if (!listEntries(folder, &inside, found)) continue;
    for (const platform::DirectoryEntry& i : inside) {
      if (i.name == "requests") cannotRead(found, requests, "cannot be examined");
    }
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

// The columns a text takes on a terminal: one per UTF-8 character.
size_t columns(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xc0) != 0x80;
  return n;
}

// Rows of cells (already shown safe) printed in columns as wide as their
// widest cell; the last column is not padded. Numeric columns align right.
void printTable(std::string* out, const std::vector<std::vector<std::string>>& rows,
                const std::vector<bool>& numeric) {
  std::vector<size_t> width(numeric.size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], columns(row[c]));
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(width[c] - columns(row[c]), ' ');
      const bool last = c + 1 == row.size();
      line += numeric[c] ? pad + row[c] : row[c] + (last ? "" : pad);
      if (!last) line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    *out += line + "\n";
  }
}

std::string shownLine(const Request& r) {
  std::string text = stattext::shown(r.line);
  if (r.cut) text += stattext::cutMark(r.length);
  return text;
}

std::string shownParameters(const Request& r) {
  std::string text = stattext::shown(r.parameters);
  if (r.cut) text += stattext::cutMark(r.length);
  return text;
}

std::string flagOf(const RequestFile& f) {
  std::string flag;
  if (f.numberMismatch) flag = "number";
  if (f.state == State::stuck && !f.hasWaiting && f.phase != "parsing") flag = "no-wait";
  if (f.future) flag += flag.empty() ? "future" : ",future";
  return flag.empty() ? "-" : flag;
}

std::string jsonTime(long long seconds) {
  return seconds < 0 ? "null" : stattext::json(stattext::isoTime(seconds));
}
std::string jsonAge(long long seconds) { return seconds < 0 ? "null" : std::to_string(seconds); }

std::string jsonRequest(const Request& r) {
  return "{\"number\": " + std::to_string(r.number) + ", \"agent\": " + stattext::json(r.agent) +
         ", \"failure_action\": " + stattext::json(r.failureAction) +
         ", \"success_action\": " + stattext::json(r.successAction) + ", \"state\": " + stattext::json(r.state) +
         ", \"sequence\": " + r.sequence + ", \"command\": " + stattext::json(r.command) +
         ", \"parameters\": " + stattext::json(r.parameters) + ", \"line\": " + stattext::json(r.line) +
         ", \"length\": " + std::to_string(r.length) + ", \"cut\": " + (r.cut ? "true" : "false") + "}";
}

std::string jsonFile(const RequestFile& f) {
  std::string s = "{\"path\": " + stattext::json(f.path) + ", \"topology\": " + stattext::json(f.topology) +
                  ", \"base\": " + stattext::json(f.base) + ", \"server\": " + stattext::json(f.server) +
                  ", \"sequence\": " + f.sequence + ", \"phase\": " + stattext::json(f.phase) +
                  ", \"state\": " + stattext::json(stateName(f.state)) +
                  ", \"modified\": " + jsonTime(f.modified) + ", \"age_seconds\": " + jsonAge(f.age) +
                  ", \"counts\": {";
  for (int i = 0; i < stateCount; ++i) {
    s += std::string(i ? ", " : "") + "\"" + stateWords[i] + "\": " + std::to_string(f.counts[i]);
  }
  s += "}, \"waiting_request\": " + (f.hasWaiting ? jsonRequest(f.waiting) : std::string("null"));
  s += std::string(", \"number_mismatch\": ") + (f.numberMismatch ? "true" : "false");
  s += std::string(", \"stale\": ") + (f.stale ? "true" : "false");
  return s;
}

// The summary of every mode: files per state and the orphaned data files.
std::string jsonSummary(const std::vector<const RequestFile*>& files, const Findings& found) {
  std::string s = "{\"counts\": {";
  for (int i = 0; i < 5; ++i) {
    const long n = std::count_if(files.begin(), files.end(),
                                 [&](const RequestFile* f) { return static_cast<int>(f->state) == i; });
    s += std::string(i ? ", " : "") + "\"" + fileStates[i] + "\": " + std::to_string(n);
  }
  s += "}, \"orphans\": [";
  for (size_t i = 0; i < found.orphans.size(); ++i) {
    const Orphan& o = found.orphans[i];
    s += std::string(i ? ", " : "") + "{\"path\": " + stattext::json(o.path) +
         ", \"topology\": " + stattext::json(o.topology) + ", \"age_seconds\": " + jsonAge(o.age) + "}";
  }
  return s + "]}";
}

std::string jsonDocument(const std::vector<std::string>& files, const std::string& summary, const Findings& found,
                         long long now) {
  std::string s =
      "{\"version\": 2, \"generated\": " + jsonTime(now) + ",\n \"summary\": " + summary + ",\n \"files\": [";
  for (size_t i = 0; i < files.size(); ++i) s += std::string(i ? ",\n  " : "\n  ") + files[i];
  s += files.empty() ? "],\n" : "\n ],\n";
  s += " \"problems\": [";
  for (size_t i = 0; i < found.problems.size(); ++i) {
    const Problem& p = found.problems[i];
    s += std::string(i ? ",\n  " : "\n  ") + "{\"kind\": " + stattext::json(p.kind) +
         ", \"path\": " + stattext::json(p.path) + ", \"detail\": " + stattext::json(p.detail) + "}";
  }
  s += found.problems.empty() ? "]}\n" : "\n ]}\n";
  return s;
}

// The problems that need an operator, beside the unreadable ones found while
// looking: stuck, stale and mismatched files, orphaned data files.
void addProblems(const std::vector<RequestFile>& files, Findings* found) {
  for (const RequestFile& f : files) {
    if (f.state == State::stuck) {
      found->problems.push_back({"stuck", f.path,
                                 f.phase == "parsing" ? "no run holds this file: the run that had it has died"
                                                      : "waiting, but its waiting request does not carry the "
                                                        "name's number: the run that had it has died"});
    }
    if (f.numberMismatch) {
      found->problems.push_back(
          {"number_mismatch", f.path,
           "the name carries " + f.sequence + ", the waiting request " + f.waiting.sequence});
    }
    if (f.stale && f.state == State::running) {
      found->problems.push_back(
          {"stale", f.path, "running, unchanged for " + formatAge(f.age) + ": its run may hang"});
    } else if (f.stale) {
      found->problems.push_back({"stale", f.path, "waiting for its agent for " + formatAge(f.age)});
    }
    if (f.future) {
      found->problems.push_back({"future_time", f.path,
                                 "last written at " + stattext::isoTime(f.modified) +
                                     ", later than now: its age cannot be told (was the clock set back?)"});
    }
  }
  for (const Orphan& o : found->orphans) {
    found->problems.push_back({"orphan", o.path, "no unfinished request file owns this data file"});
  }
}

std::string summary(const std::vector<RequestFile>& files, const Findings& found) {
  int byState[5] = {0, 0, 0, 0, 0};
  int mismatched = 0;
  int future = 0;
  for (const RequestFile& f : files) {
    ++byState[static_cast<int>(f.state)];
    mismatched += f.numberMismatch;
    future += f.future;
  }
  std::string s = std::to_string(files.size()) + " request file" + (files.size() == 1 ? "" : "s") + ":";
  for (int i = 0; i < 5; ++i)
    s += std::string(i ? "," : "") + " " + std::to_string(byState[i]) + " " + fileStates[i];
  s += "\n";
  if (mismatched > 0) {
    s += std::to_string(mismatched) +
         " file(s) whose name's number differs from the waiting request's: "
         "do not resume them with that number\n";
  }
  if (future > 0) {
    s += std::to_string(future) +
         " unfinished file(s) last written later than now (was the clock set back?): their age reads 0\n";
  }
  if (!found.orphans.empty()) {
    s += std::to_string(found.orphans.size()) +
         " orphaned data file(s) in temp/, which may hold passwords: zebstat --orphans\n";
  }
  return s;
}

void printList(std::string* out, const std::vector<RequestFile>& files, const Findings& found,
               const Options& options, long long now) {
  if (options.json) {
    std::vector<std::string> items;
    std::vector<const RequestFile*> listed;
    for (const RequestFile& f : files) {
      items.push_back(jsonFile(f) + "}");
      listed.push_back(&f);
    }
    *out += jsonDocument(items, jsonSummary(listed, found), found, now);
    return;
  }
  // With --stale a cron job mails whatever is printed: nothing to say,
  // nothing printed. Where nothing could be looked at, standard error says
  // why and an empty table would only add noise.
  if ((options.stale || found.couldNotLook) && files.empty() && found.orphans.empty()) return;
  std::vector<std::vector<std::string>> rows;
  if (!options.noHeaders) {
    rows.push_back({"TOPOLOGY", "BASE", "SERVER", "SEQ", "PHASE", "STATE", "NULL", "DONE", "FAIL", "SKIP", "WAIT",
                    "AGE", "FLAG", "WAITING REQUEST"});
  }
  for (const RequestFile& f : files) {
    std::vector<std::string> row{stattext::shown(f.topology), stattext::shown(f.base),
                                 stattext::shown(f.server),   f.sequence,
                                 stattext::shown(f.phase),    stateName(f.state)};
    for (int i = 0; i < stateCount; ++i) row.push_back(std::to_string(f.counts[i]));
    row.push_back(formatAge(f.age));
    row.push_back(flagOf(f));
    row.push_back(f.hasWaiting ? shownLine(f.waiting) : std::string());
    rows.push_back(row);
  }
  if (!files.empty() || !options.stale) {
    printTable(out, rows,
               {false, false, false, true, false, false, true, true, true, true, true, true, false, false});
  }
  if (!options.noHeaders) *out += summary(files, found);
}

void printOrphans(std::string* out, const Findings& found, const Options& options, long long now) {
  if (options.json) {
    *out += jsonDocument({}, jsonSummary({}, found), found, now);
    return;
  }
  if (found.orphans.empty()) return;
  std::vector<std::vector<std::string>> rows;
  if (!options.noHeaders) rows.push_back({"TOPOLOGY", "AGE", "DATA FILE"});
  for (const Orphan& o : found.orphans) {
    rows.push_back({stattext::shown(o.topology), formatAge(o.age), stattext::shown(o.path)});
  }
  printTable(out, rows, {false, true, false});
}

// A message-log line names the file when it holds the file's base name
// right after a path separator or a quote, followed by the name separator
// (a request file's name) or a quote (the GUI's submitted file).
bool namesFile(const std::string& line, const std::string& base, char separator) {
  for (char before : {pathSeparator(), '\''}) {
    for (char after : {separator, '\''}) {
      if (line.find(std::string(1, before) + base + after) != std::string::npos) return true;
    }
  }
  return false;
}

int showFile(std::string* out, const std::string& path, const Installation& inst, const Options& options,
             Findings* found) {
  const long long now = platform::currentTime();
  RequestFile f;
  if (!readRequestFile(parentOf(path), lastComponent(path), inst, now, true, found, &f)) {
    if (!found->couldNotLook) cannotRead(found, path, "the file has gone (a run renamed it)");
    return exitCouldNotLook;
  }
  f.path = path;
  std::vector<std::string> messages;
  bool logRead = false;
  if (!inst.messageLog.empty()) {
    const int fd = platform::openFile(inst.messageLog.c_str(), platform::openRead);
    if (fd < 0) {
      cannotRead(found, inst.messageLog, platform::lastErrorText());
    } else {
      stattext::LineReader reader(fd, logLineLimit);
      std::string line;
      size_t length = 0;
      while (reader.next(&line, &length)) {
        if (namesFile(line, f.base, inst.separator))
          messages.push_back(length > logLineLimit ? line + stattext::cutMark(length) : line);
      }
      if (reader.failed()) {
        cannotRead(found, inst.messageLog, platform::lastErrorText());
      } else {
        logRead = true;
      }
      (void)platform::closeFd(fd);  // only read
    }
  }
  addProblems({f}, found);

  if (options.json) {
    std::string s = jsonFile(f) + ",\n   \"requests\": [";
    for (size_t i = 0; i < f.requests.size(); ++i)
      s += std::string(i ? ",\n    " : "\n    ") + jsonRequest(f.requests[i]);
    s += f.requests.empty() ? "],\n" : "\n   ],\n";
    s +=
        "   \"message_log\": " + (inst.messageLog.empty() ? std::string("null") : stattext::json(inst.messageLog));
    s += ",\n   \"messages\": [";
    for (size_t i = 0; i < messages.size(); ++i)
      s += std::string(i ? ",\n    " : "\n    ") + stattext::json(messages[i]);
    s += messages.empty() ? "]}" : "\n   ]}";
    *out += jsonDocument({s}, jsonSummary({&f}, *found), *found, now);
  } else {
    std::string counts;
    for (int i = 0; i < stateCount; ++i)
      counts += std::string(i ? ", " : "") + std::to_string(f.counts[i]) + " " + stateWords[i];
    std::vector<std::vector<std::string>> head = {
        {"file", stattext::shown(f.path)}, {"topology", stattext::shown(f.topology)},
        {"base", stattext::shown(f.base)}, {"server", stattext::shown(f.server)},
        {"sequence", f.sequence},          {"phase", stattext::shown(f.phase)},
        {"state", stateName(f.state)},     {"modified", f.modified < 0 ? "?" : stattext::isoTime(f.modified)},
        {"age", formatAge(f.age)},         {"requests", counts}};
    if (f.numberMismatch) {
      head.push_back({"warning", "the name carries " + f.sequence + ", the waiting request " + f.waiting.sequence +
                                     ": do not resume it with the name's number"});
    }
    printTable(out, head, {false, false});
    *out += "\n";
    std::vector<std::vector<std::string>> rows;
    if (!options.noHeaders)
      rows.push_back({"#", "AGENT", "ON FAILURE", "ON SUCCESS", "STATE", "SEQ", "COMMAND", "PARAMETERS"});
    for (const Request& r : f.requests) {
      rows.push_back({std::to_string(r.number), stattext::shown(r.agent), stattext::shown(r.failureAction),
                      stattext::shown(r.successAction), r.state, r.sequence, stattext::shown(r.command),
                      shownParameters(r)});
    }
    printTable(out, rows, {true, false, false, false, false, true, false, false});
    *out += "\n";
    if (inst.messageLog.empty()) {
      *out += "message log: unknown (KOVPATH is not set)\n";
    } else if (logRead) {
      *out +=
          "message log " + stattext::shown(inst.messageLog) + ", lines naming " + stattext::shown(f.base) + ":\n";
      for (const std::string& m : messages) *out += stattext::shown(m) + "\n";
    }
  }
  if (found->couldNotLook) return exitCouldNotLook;
  return f.state == State::stuck || f.future ? exitAttention : exitFine;
}

// Hours as a plain decimal number ("12", "0.5"), at most a hundred years:
// no sign, exponent, "inf" or "nan".
bool parseHours(const std::string& text, double* hours) {
  if (text.empty() || text.size() > 20) return false;
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  *hours = std::strtod(text.c_str(), nullptr);
  return *hours <= maximumStaleHours;
}

bool isFileState(const std::string& word) {
  return std::find(std::begin(fileStates), std::end(fileStates), word) != std::end(fileStates);
}

// A bad command line: the usage on standard error, or for a monitor its
// one UNKNOWN line.
int usageError(const Options& o, const std::string& error, std::string* out) {
  if (o.monitor) {
    *out += "ZEB UNKNOWN - " + error + "\n";
    return exitMonitorUnknown;
  }
  writeError(error);
  // As writeError: nowhere to report a loss of standard error.
  (void)platform::writeFd(2, usageText, static_cast<int>(std::strlen(usageText)));
  return exitUsage;
}

// Reads the options; returns -1 when the command line is good, otherwise the
// exit status (0 after --help or --version).
int parseOptions(int argc, char** argv, Options* o, std::string* out) {
  for (int i = 1; i < argc; ++i) o->monitor = o->monitor || std::string(argv[i]) == "--monitor";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string value = hasValue ? argv[i + 1] : "";
    std::string error;
    if (arg == "--json") {
      o->json = true;
    } else if (arg == "--no-headers") {
      o->noHeaders = true;
    } else if (arg == "--orphans") {
      o->orphans = true;
    } else if (arg == "--stale") {
      if (!hasValue || !parseHours(value, &o->staleHours)) {
        error = "--stale needs a number of hours from 0 to " +
                std::to_string(static_cast<long>(maximumStaleHours)) +
                (hasValue ? ", not \"" + stattext::shown(value) + "\"" : "");
      }
      o->stale = true;
      ++i;
    } else if (arg == "--metrics") {
      o->metrics = true;
    } else if (arg == "--output") {
      if (!hasValue || value.empty()) error = "--output needs a file name";
      o->output = value;
      ++i;
    } else if (arg == "--monitor") {
      // Seen above.
    } else if (arg == "--warning" || arg == "--critical") {
      double* hours = arg == "--warning" ? &o->warningHours : &o->criticalHours;
      if (!hasValue || !parseHours(value, hours)) {
        error = arg + " needs a number of hours from 0 to " +
                std::to_string(static_cast<long>(maximumStaleHours)) +
                (hasValue ? ", not \"" + stattext::shown(value) + "\"" : "");
      }
      ++i;
    } else if (arg == "--log-since") {
      if (!hasValue || !parseHours(value, &o->logHours)) {
        error = "--log-since needs a number of hours from 0 to " +
                std::to_string(static_cast<long>(maximumStaleHours)) +
                (hasValue ? ", not \"" + stattext::shown(value) + "\"" : "");
      }
      ++i;
    } else if (arg == "--state") {
      if (!hasValue || !isFileState(value)) error = "--state needs one of running, waiting, stuck, ready, failed";
      o->states.push_back(value);
      ++i;
    } else if (arg == "--topology") {
      if (!hasValue || value.empty()) error = "--topology needs a topology name";
      o->topologies.push_back(value);
      ++i;
    } else if (arg == "--sort") {
      if (!hasValue || (value != "age" && value != "name")) error = "--sort needs \"age\" or \"name\"";
      o->byAge = value == "age";
      ++i;
    } else if (arg == "--help" || arg == "-h") {
      *out += usageText;
      return exitFine;
    } else if (arg == "--version" || arg == "-V") {
      *out += std::string("zebstat ") + ZEB_VERSION + "\n";
      return exitFine;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + stattext::shown(arg);
    } else {
      o->paths.push_back(arg);
    }
    if (!error.empty()) return usageError(*o, error, out);
  }
  if (o->orphans && o->stale) {
    writeError("--orphans and --stale cannot be combined");
    return exitUsage;
  }
  if (o->monitor && (o->json || o->orphans || o->stale || !o->states.empty() || !o->paths.empty())) {
    return usageError(*o,
                      "--monitor looks at every file of the installation: it takes only --topology, "
                      "--warning and --critical",
                      out);
  }
  if (!o->output.empty() && !o->metrics) return usageError(*o, "--output belongs to --metrics", out);
  if (o->metrics && (o->monitor || o->json || o->orphans || o->stale || !o->states.empty() || !o->paths.empty() ||
                     o->logHours >= 0)) {
    return usageError(*o, "--metrics takes only --topology and --output", out);
  }
  if (o->logHours >= 0 && (o->monitor || o->json || o->orphans || o->stale || !o->states.empty() ||
                           !o->topologies.empty() || !o->paths.empty() || o->byAge)) {
    return usageError(*o, "--log-since takes no other option", out);
  }
  if (!o->monitor && (o->warningHours >= 0 || o->criticalHours >= 0)) {
    return usageError(*o, "--warning and --critical belong to --monitor", out);
  }
  return -1;
}

// Writes everything at once; a write that fails (a full disk, a closed
// pipe) is said on standard error and makes the status 1.
int emit(const std::string& out, int status) {
  if (out.empty()) return status;
  const platform::Result written = platform::writeFd(1, out.data(), static_cast<int>(out.size()));
  if (!written) {
    writeError("cannot write to standard output: " + written.text());
    return status == exitCouldNotLook ? status : exitAttention;
  }
  return status;
}

// A message-log line's time stamp ("12/17/2026 09:30:00", local time) as
// "2026-12-17 09:30:00", which sorts as time does; empty when the line
// starts otherwise.
std::string sortableStamp(const std::string& line) {
  const std::string shape = "dd/dd/dddd dd:dd:dd";
  if (line.size() < shape.size()) return "";
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return "";
  }
  return line.substr(6, 4) + "-" + line.substr(0, 2) + "-" + line.substr(3, 2) + line.substr(10, 9);
}

// "ZEBdddd [E] " or "[F] " after the time stamp and its blank.
bool isErrorMessage(const std::string& line) {
  const size_t at = 20;
  if (line.size() < at + 12 || line.compare(at, 3, "ZEB") != 0) return false;
  for (size_t i = at + 3; i < at + 7; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return line.compare(at + 7, 5, " [E] ") == 0 || line.compare(at + 7, 5, " [F] ") == 0;
}

// The [E] and [F] lines of the message log and of its rotated predecessors
// (zeblog.txt.1 the newest of them) stamped within the last hours, oldest
// first, each with its length as written. False, said on standard error,
// when the log is unknown or the time of day cannot be had.
bool errorLinesSince(const Installation& inst, double hours, Findings* found,
                     std::vector<std::pair<std::string, size_t>>* lines) {
  if (inst.messageLog.empty()) {
    writeError("KOVPATH is not set (or empty): the message log is unknown");
    found->couldNotLook = true;
    return false;
  }
  const long long now = platform::currentTime();
  std::tm local;
  if (now < 0 || !platform::localTime(now - static_cast<long long>(hours * 3600), local)) {
    writeError("the time of day is unavailable");
    found->couldNotLook = true;
    return false;
  }
  char since[32];
  std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
  std::vector<std::string> logs{inst.messageLog};
  for (int n = 1;; ++n) {
    const std::string rotated = inst.messageLog + "." + std::to_string(n);
    platform::FileStatus status;
    if (!platform::statPath(rotated.c_str(), &status)) break;
    logs.insert(logs.begin(), rotated);
  }
  for (const std::string& log : logs) {
    const int fd = platform::openFile(log.c_str(), platform::openRead);
    if (fd < 0) {
      platform::FileStatus status;
      // No message log yet: no run has written one.
      if (log != inst.messageLog || platform::statPath(log.c_str(), &status))
        cannotRead(found, log, platform::lastErrorText());
      continue;
    }
    stattext::LineReader reader(fd, logLineLimit);
    std::string line;
    size_t length = 0;
    while (reader.next(&line, &length)) {
      if (isErrorMessage(line) && sortableStamp(line) >= since) lines->emplace_back(line, length);
    }
    if (reader.failed()) cannotRead(found, log, platform::lastErrorText());
    (void)platform::closeFd(fd);  // only read
  }
  return true;
}

// --log-since: exit status 1 when there is an error line. A callback that
// found no file leaves that file waiting, and only the log tells.
int printLogSince(std::string* out, const Installation& inst, double hours, Findings* found) {
  std::vector<std::pair<std::string, size_t>> lines;
  if (!errorLinesSince(inst, hours, found, &lines) || found->couldNotLook) return exitCouldNotLook;
  for (const auto& [line, length] : lines)
    *out += stattext::shown(line) + (length > logLineLimit ? stattext::cutMark(length) : "") + "\n";
  return lines.empty() ? exitFine : exitAttention;
}

// A label value of the text exposition format: shown safe, then backslash,
// double quote and line feed escaped.
std::string metricLabel(const std::string& bytes) {
  std::string value;
  for (char c : stattext::shown(bytes)) {
    if (c == '\\' || c == '"') value += '\\';
    value += c;
  }
  return value;
}

// --metrics: the text exposition format of a node exporter's textfile
// collector. Every topology has a sample for every state, so that a series
// drops to 0 rather than vanishing.
std::string metricsText(const std::vector<RequestFile>& files, const Findings& found,
                        const std::vector<std::pair<std::string, size_t>>& logLines) {
  std::vector<std::string> topologies;
  for (const RequestFile& f : files) topologies.push_back(f.topology);
  for (const Orphan& o : found.orphans) topologies.push_back(o.topology);
  std::sort(topologies.begin(), topologies.end());
  topologies.erase(std::unique(topologies.begin(), topologies.end()), topologies.end());

  std::string s =
      "# HELP zeb_request_files Request files by topology and state.\n"
      "# TYPE zeb_request_files gauge\n";
  for (const std::string& t : topologies) {
    for (int i = 0; i < 5; ++i) {
      const long n = std::count_if(files.begin(), files.end(), [&](const RequestFile& f) {
        return f.topology == t && static_cast<int>(f.state) == i;
      });
      s += "zeb_request_files{topology=\"" + metricLabel(t) + "\",state=\"" + fileStates[i] + "\"} " +
           std::to_string(n) + "\n";
    }
  }
  s += "# HELP zeb_oldest_file_age_seconds Age of the oldest waiting or running file (running: since its last "
       "change), 0 when none.\n"
       "# TYPE zeb_oldest_file_age_seconds gauge\n";
  for (State state : {State::waiting, State::running}) {
    long long oldest = 0;
    for (const RequestFile& f : files) {
      if (f.state == state) oldest = std::max(oldest, f.age);
    }
    s += std::string("zeb_oldest_file_age_seconds{state=\"") + stateName(state) + "\"} " + std::to_string(oldest) +
         "\n";
  }
  s += "# HELP zeb_orphaned_data_files Data files in temp/ that no unfinished request file owns.\n"
       "# TYPE zeb_orphaned_data_files gauge\n";
  for (const std::string& t : topologies) {
    const long n = std::count_if(found.orphans.begin(), found.orphans.end(),
                                 [&](const Orphan& o) { return o.topology == t; });
    s += "zeb_orphaned_data_files{topology=\"" + metricLabel(t) + "\"} " + std::to_string(n) + "\n";
  }
  std::map<std::pair<std::string, std::string>, int> messages;  // (number, level) -> lines
  for (const auto& entry : logLines) ++messages[{entry.first.substr(20, 7), entry.first.substr(29, 1)}];
  s += "# HELP zeb_log_messages [E] and [F] lines of the message log of the last 24 hours, by message.\n"
       "# TYPE zeb_log_messages gauge\n";
  for (const auto& [key, n] : messages) {
    s +=
        "zeb_log_messages{message=\"" + key.first + "\",level=\"" + key.second + "\"} " + std::to_string(n) + "\n";
  }
  s += "# HELP zeb_stat_unreadable 1 when zebstat could not read everything it looked at.\n"
       "# TYPE zeb_stat_unreadable gauge\n"
       "zeb_stat_unreadable " +
       std::string(found.couldNotLook ? "1" : "0") + "\n";
  return s;
}

// Writes the text to a temporary file beside path and renames it over path,
// so that a collector never reads half a file. False, said, on failure.
bool writeReplacing(const std::string& path, const std::string& text) {
  const std::string temporary = path + "." + std::to_string(platform::currentProcessId()) + ".tmp";
  const int fd =
      platform::openFile(temporary.c_str(), platform::openWrite | platform::openCreate | platform::openExclusive);
  if (fd < 0) {
    writeError("cannot write " + stattext::shown(temporary) + ": " + platform::lastErrorText());
    return false;
  }
  platform::Result written = platform::writeFd(fd, text.data(), static_cast<int>(text.size()));
  // A close that fails may have lost what was written, as a failed write.
  const platform::Result closed = platform::closeFd(fd);
  if (written) written = closed;
  platform::Result renamed = written;
  if (written) renamed = platform::renameReplacing(temporary.c_str(), path.c_str());
  if (!written || !renamed) {
    writeError("cannot write " + stattext::shown(path) + ": " + (!written ? written : renamed).text());
    // The failure is said already; a temporary file left behind is named there.
    (void)platform::removeFile(temporary.c_str());
    return false;
  }
  return true;
}

// The monitoring plug-in's line: status, counts in words, performance data.
// Stuck, future-dated and orphaned files, and files past --warning, warn;
// files past --critical are critical, and worse than what could not be read.
int printMonitor(std::string* out, const std::vector<RequestFile>& files, const Findings& found,
                 const Options& options) {
  int byState[5] = {0, 0, 0, 0, 0};
  long long oldestWaiting = 0;
  long long oldestRunning = 0;
  bool future = false;
  for (const RequestFile& f : files) {
    ++byState[static_cast<int>(f.state)];
    future = future || f.future;
    if (f.state == State::waiting) oldestWaiting = std::max(oldestWaiting, f.age);
    if (f.state == State::running) oldestRunning = std::max(oldestRunning, f.age);
  }
  const int waiting = byState[static_cast<int>(State::waiting)];
  const int running = byState[static_cast<int>(State::running)];
  auto past = [&](double hours) {
    return hours >= 0 &&
           ((waiting > 0 && oldestWaiting >= hours * 3600) || (running > 0 && oldestRunning >= hours * 3600));
  };
  const int stuck = byState[static_cast<int>(State::stuck)];
  const int failed = byState[static_cast<int>(State::failed)];
  const size_t orphans = found.orphans.size();
  int status = exitMonitorOk;
  const char* word = "OK";
  if (past(options.criticalHours)) {
    status = exitMonitorCritical;
    word = "CRITICAL";
  } else if (found.couldNotLook) {
    status = exitMonitorUnknown;
    word = "UNKNOWN";
  } else if (stuck > 0 || orphans > 0 || future || past(options.warningHours)) {
    status = exitMonitorWarning;
    word = "WARNING";
  }
  std::string text = std::to_string(waiting) + " waiting, " + std::to_string(running) + " running, " +
                     std::to_string(stuck) + " stuck, " + std::to_string(failed) + " failed, " +
                     std::to_string(orphans) + " orphaned data files";
  if (waiting > 0) text += ", oldest waiting " + formatAge(oldestWaiting);
  if (running > 0) text += ", oldest running unchanged " + formatAge(oldestRunning);
  if (future) text += ", a file written later than now";
  if (found.couldNotLook) text += ", something could not be read";
  *out += std::string("ZEB ") + word + " - " + text + " | waiting=" + std::to_string(waiting) +
          " running=" + std::to_string(running) + " stuck=" + std::to_string(stuck) +
          " failed=" + std::to_string(failed) + " orphans=" + std::to_string(orphans) +
          " oldest_waiting=" + std::to_string(oldestWaiting) + "s\n";
  return status;
}

}  // namespace

int zebstatMain(int argc, char** argv) {
  // Nothing of rado traces for this program: it must not write.
  Trace::setTraceThreshold(Trace::levelLog + 1);

  Options options;
  std::string out;
  const int parsed = parseOptions(argc, argv, &options, &out);
  if (parsed >= 0) return emit(out, parsed);

  Findings found;
  const Installation inst = readInstallation(&found);
  if (options.logHours >= 0) {
    const int status = printLogSince(&out, inst, options.logHours, &found);
    return emit(out, found.couldNotLook ? exitCouldNotLook : status);
  }
  platform::FileStatus status;
  if (options.paths.size() == 1 && !options.stale && !options.orphans &&
      platform::statPath(options.paths[0].c_str(), &status) && status.isRegular) {
    const int shown = showFile(&out, options.paths[0], inst, options, &found);
    return emit(out, found.couldNotLook ? exitCouldNotLook : shown);
  }

  std::vector<std::string> folders = options.paths;
  if (folders.empty()) folders = defaultFolders(inst, &found);
  const long long now = platform::currentTime();
  for (const std::string& folder : folders) {
    if (!options.topologies.empty() && std::find(options.topologies.begin(), options.topologies.end(),
                                                 topologyOf(folder)) == options.topologies.end()) {
      continue;
    }
    lookAtFolder(folder, inst, now, &found);
  }

  std::vector<RequestFile>& files = found.files;
  if (!options.states.empty()) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const RequestFile& f) {
                                 return std::find(options.states.begin(), options.states.end(),
                                                  stateName(f.state)) == options.states.end();
                               }),
                files.end());
  }
  if (options.stale) {
    const double limit = options.staleHours * 3600;
    // A running file's age counts from its last change of state: a run
    // rewrites the file as each request starts and ends.
    for (RequestFile& f : files) {
      f.stale =
          (f.state == State::waiting || f.state == State::running) && !f.future && f.age >= 0 && f.age >= limit;
    }
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [](const RequestFile& f) { return !f.stale && !f.future && f.state != State::stuck; }),
        files.end());
  }
  if (options.byAge) {
    std::stable_sort(files.begin(), files.end(),
                     [](const RequestFile& a, const RequestFile& b) { return a.age > b.age; });
  }
  addProblems(files, &found);

  if (options.monitor) return emit(out, printMonitor(&out, files, found, options));
  if (options.metrics) {
    std::vector<std::pair<std::string, size_t>> logLines;
    // What it could not read shows as zeb_stat_unreadable and in the exit status.
    errorLinesSince(inst, 24, &found, &logLines);
    const std::string text = metricsText(files, found, logLines);
    if (options.output.empty()) {
      out += text;
    } else if (!writeReplacing(options.output, text)) {
      return emit(out, exitCouldNotLook);
    }
    return emit(out, found.couldNotLook ? exitCouldNotLook : exitFine);
  }
  if (options.orphans) {
    printOrphans(&out, found, options, now);
  } else {
    printList(&out, files, found, options, now);
  }
  int result = exitFine;
  if (found.couldNotLook) {
    result = exitCouldNotLook;
  } else if (!found.orphans.empty() || std::any_of(files.begin(), files.end(), [](const RequestFile& f) {
               return f.state == State::stuck || f.stale || f.future;
             })) {
    result = exitAttention;
  }
  return emit(out, result);
}
