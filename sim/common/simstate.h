// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMSTATE_H
#define ZEB_SIM_COMMON_SIMSTATE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// What tells one simulator's state apart from another's.
struct StateSetup {
  std::string tool;               // name written first on every line of the call log
  std::string envVar;             // names the state directory
  std::string defaultDirName;     // below $TMPDIR (or /tmp) when envVar is not set
  std::string termprocEnvVar;     // program of a termination procedure the state does not map
  std::string credentialsEnvVar;  // "lenient" in the termination runs the agent starts
  // Files written on first use (file name, contents); existing files are kept.
  std::vector<std::pair<std::string, std::string>> defaults;
};

// The directory of plain text files that holds a simulator's state. Every
// reader and writer takes the lock first, so that a tool call, a control
// command and a detached completer never see half-written files.
class State {
 public:
  explicit State(StateSetup setup);

  // Resolves the directory (absolute) and, with create, makes it and every
  // missing default file; without, it must exist. On failure returns false
  // with a message.
  bool open(std::string& error, bool create = true);

  const StateSetup& setup() const { return setup_; }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Exclusive lock over the whole state for the lifetime of the object.
  class Lock {
   public:
    explicit Lock(const State& state);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::intptr_t handle_;
  };

  // Settings in the file "config": one "key=value" a line, "#" comments,
  // key and value trimmed.
  std::string config(const std::string& key, const std::string& fallback = std::string()) const;
  bool setConfig(const std::string& key, const std::string& value) const;

  // "name=value" lookup in any file of that shape (keys compared exactly).
  bool lookup(const std::string& file, const std::string& key, std::string& value) const;

  bool exists(const std::string& name) const;
  std::string readFile(const std::string& name) const;
  // Lines without their line ends.
  std::vector<std::string> readLines(const std::string& name) const;
  // Replaces the file as a whole (written aside, then renamed over it).
  bool writeFile(const std::string& name, const std::string& contents) const;
  bool writeLines(const std::string& name, const std::vector<std::string>& lines) const;
  bool appendLine(const std::string& name, const std::string& line) const;

  // The next sequence number of the file "sequence", counted on.
  long takeSequenceNumber() const;

  // The line end of the tool's answers: LF alone with "line_end=lf" in
  // "config", else CR LF as the agents' console programs write them.
  std::string lineEnd() const;

  // Appends one line to "calls.log": the tool's name, then every argument
  // after the program, as fields joined by tabs.
  void logCall(int argc, char** argv) const;

  // A reply the state prescribes for a sub-command: "reply/<key>.out" is
  // printed as it is and "reply/<key>.rc" holds the exit code (0 when
  // missing). False when neither file exists.
  bool cannedReply(const std::string& key, std::string& output, int& code) const;

 private:
  StateSetup setup_;
  std::string dir_;
};

}  // namespace sim

#endif
