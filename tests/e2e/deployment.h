// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_E2E_DEPLOYMENT_H
#define ZEB_TESTS_E2E_DEPLOYMENT_H

// A whole installation of zeb in a temporary folder, driven as a deployment
// drives it: a KOV tree with zeb.ini and a rule file, the request folders of
// both agents' servers below "topology", the agent simulators as the agents'
// tools (they call the built zeb back as their termination procedure), and a
// UDP socket on 127.0.0.1 standing in for the GUI.
//
// With ZEB_E2E_WINDOWS naming a Windows build folder, the same tests drive
// that build's zeb.exe, simulators and test programs under Wine: every path
// they are given is the Windows form of the Linux path (drive Z:), and the
// test still reads every file through its Linux path.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/simtest.h"
#include "support/tempdir.h"

namespace e2e {

using Args = std::vector<std::string>;

// The Windows build folder under test, or empty for the Linux build.
inline std::string windowsBuild() {
  const char* folder = std::getenv("ZEB_E2E_WINDOWS");
  return folder != nullptr ? folder : "";
}
inline bool onWindows() { return !windowsBuild().empty(); }

// A path as the programs under test see it: on Windows "/a/b" is "Z:\a\b".
inline std::string hostPath(const std::string& path) {
  if (!onWindows()) return path;
  std::string host = "Z:" + path;
  std::replace(host.begin(), host.end(), '/', '\\');
  return host;
}

// A program of the build under test, as the test starts it: through Wine for
// the Windows build.
inline Args command(const std::string& program) {
  if (!onWindows()) return {program};
  std::string wine = "/usr/bin/wine";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/wine";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
      wine = candidate;
      break;
    }
    start = end + 1;
  }
  return {wine, program};
}

inline std::string builtProgram(const std::string& relative) {
  if (!onWindows()) return std::string(ZEB_BINARY_DIR) + "/" + relative;
  std::string exe = relative.size() > 4 && relative.substr(relative.size() - 4) == ".exe" ? "" : ".exe";
  return windowsBuild() + "/" + relative + exe;
}

// The Linux paths of the programs under test.
inline std::string zebProgram() { return builtProgram("zeb"); }
inline std::string simProgram(const std::string& name) { return builtProgram("sim/bin/" + name); }
inline std::string holdBinary() { return builtProgram("testbin/e2e_hold"); }
// zeb and its arguments, ready to start.
inline Args zebCommand() { return command(zebProgram()); }
// The hold program as zeb runs it: the path a rule file names.
inline std::string holdProgram() { return hostPath(holdBinary()); }
// How a run that ended with exit(-1) reads in a simulator's completions.log.
inline std::string failedRunOutcome() { return onWindows() ? "exit -1" : "exit 255"; }

// Skips a test that has no Windows counterpart, giving the reason
// (README.md here lists every such test).
#define E2E_LINUX_ONLY(reason) \
  if (::e2e::onWindows()) GTEST_SKIP() << "no Windows counterpart: " << (reason)

// One agent family as the deployment sees it.
struct Family {
  const char* name;
  char letter;              // first letter of its GUI files, column 0 of its request lines
  const char* server;       // the agent's server, as it calls the termination procedure
  const char* topology;     // folder below "topology" where its waiting files live
  const char* control;      // the simulator program that takes "simctl"
  const char* stateFolder;  // the simulator's state, below the deployment's folder
};

inline const Family varnu{"Varnu", 'V', "VSRV01", "vdom_vsrv01", "kesp", "varnu-agent"};
inline const Family kesp2{"Kesp2", 'K', "KSRV01", "ksp2_ksrv01", "qdxproxy.exe", "kesp2-agent"};

class Deployment {
 public:
  // kovFolder: KOVPATH's name below the deployment's folder.
  explicit Deployment(const std::string& kovFolder = "kov") : kovFolder_(kovFolder) {
    kov_ = dir_.file(kovFolder_);
    for (const Family* f : {&varnu, &kesp2}) {
      std::filesystem::create_directories(requests(*f) + "/temp");
      std::filesystem::create_directories(state(*f));
      // Completions call the zeb of this build.
      dir_.write(std::string(f->stateFolder) + "/termprocs", "ZEB.TERM.PROC.1=" + hostPath(zebProgram()) + "\n");
    }
    openGuiSocket();
    writeSettings("");
  }

  ~Deployment() {
    if (gui_ >= 0) ::close(gui_);
  }

  Deployment(const Deployment&) = delete;
  Deployment& operator=(const Deployment&) = delete;

  const std::string& kov() const { return kov_; }
  std::string bin() const { return kov_ + "/bin"; }
  std::string requests(const Family& f) const { return kov_ + "/topology/" + f.topology + "/requests"; }
  std::string dataFile(const Family& f, const std::string& base) const { return requests(f) + "/temp/" + base; }
  std::string state(const Family& f) const { return dir_.file(f.stateFolder); }
  std::string scratch(const std::string& name) const { return dir_.file(name); }

  // zeb.ini: the GUI's address, the simulators as the agents' tools (or the
  // ones given), and any further lines of section "Options".
  void writeSettings(const std::string& more, const std::string& varnuTool = hostPath(simProgram("kesp")),
                     const std::string& kesp2Tool = hostPath(simProgram("qdxrexec.exe"))) const {
    dir_.write(kovFolder_ + "/bin/zeb.ini",
               "[Options]\r\nGuiInetName=127.0.0.1\r\nGuiInetPort=" + std::to_string(guiPort_) +
                   "\r\nVarnuName=" + varnuTool + "\r\nKesp2Rexec=" + kesp2Tool + "\r\n" + more);
  }

  void writeRules(const std::string& text) const { dir_.write(kovFolder_ + "/bin/request.rul", text); }

  // Writes a file anywhere below the deployment's folder.
  void write(const std::string& path, const std::string& text) const {
    dir_.write(path.substr(dir_.path().size() + 1), text);
  }

  // Writes a file of a simulator's state (config, failcodes, packages ...).
  void writeState(const Family& f, const std::string& name, const std::string& text) const {
    dir_.write(std::string(f.stateFolder) + "/" + name, text);
  }

  // The environment of every program the test starts: the deployment's
  // KOVPATH and simulator states, and nothing left over from the test's own
  // environment that would steer a run. On Windows KOVPATH is given as users
  // write it there, a drive path with a trailing backslash.
  Args environment() const {
    Args env{"KOVPATH=" + hostPath(kov_) + (onWindows() ? "\\" : ""),
             "VARNU_SIM_STATE=" + hostPath(state(varnu)),
             "KESP2_SIM_STATE=" + hostPath(state(kesp2)),
             "RQDATAFILE",
             "WYVUSER",
             "WYVPASS",
             "NUMREQ",
             "KESPBASE",
             "KOVTOOLS",
             "VARNU_SIM_TERMPROC",
             "KESP2_SIM_TERMPROC",
             "SIM_TOOL_CALLER"};
    if (onWindows()) {
      env.push_back("WINEDEBUG=-all");
      env.push_back("WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d");
    }
    return env;
  }

  simtest::Run zeb(const Args& args) const {
    Args argv = zebCommand();
    argv.insert(argv.end(), args.begin(), args.end());
    return simtest::run(argv, environment());
  }

  // The GUI's part: writes its request file into the family's request folder
  // and starts zeb on it, with any further options.
  simtest::Run submit(const Family& f, const std::string& name, const std::string& guiText,
                      const Args& options = {}) const {
    std::string path = requests(f) + "/" + name;
    write(path, guiText);
    Args args{"/REQUEST", hostPath(path)};
    args.insert(args.end(), options.begin(), options.end());
    return zeb(args);
  }

  // A control command of the family's simulator ("mode auto", "complete" ...).
  simtest::Run simctl(const Family& f, const Args& args) const {
    Args argv = command(simProgram(f.control));
    argv.push_back("simctl");
    argv.insert(argv.end(), args.begin(), args.end());
    return simtest::run(argv, environment());
  }

  // The names of the request files in the family's request folder, sorted.
  std::vector<std::string> requestFiles(const Family& f) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(requests(f), ec)) {
      std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.find('#') != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string read(const Family& f, const std::string& name) const {
    return TempDir::read(requests(f) + "/" + name);
  }

  std::string messageLog() const { return TempDir::read(bin() + "/zeblog.txt"); }

  // Everything zeb wrote for people to read: both trace files and the
  // message log, and the fall-back files of the current folder.
  std::string diagnostics() const {
    std::string all;
    for (const char* name : {"zeblog.txt", "zebtrace1.txt", "zebtrace2.txt"})
      all += TempDir::read(bin() + "/" + name);
    for (const char* name : {"jlog.out", "jtrace.out"}) all += TempDir::read(name);
    return all;
  }

  // The datagrams that have reached the GUI's socket, waiting at most the
  // given time for the first one. zeb sends before it ends, so a test that has
  // waited for zeb can look with no wait at all.
  std::vector<std::string> datagrams(int waitMilliseconds = 0) const {
    std::vector<std::string> received;
    for (;;) {
      struct pollfd p = {gui_, POLLIN, 0};
      if (::poll(&p, 1, received.empty() ? waitMilliseconds : 0) <= 0) return received;
      char buffer[2048];
      ssize_t n = ::recv(gui_, buffer, sizeof buffer, 0);
      if (n < 0) return received;
      received.emplace_back(buffer, static_cast<size_t>(n));
    }
  }

 private:
  void openGuiSocket() {
    gui_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (gui_ < 0 || ::bind(gui_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(gui_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot open the GUI's socket: " << std::strerror(errno);
      return;
    }
    guiPort_ = ntohs(address.sin_port);
  }

  TempDir dir_;
  std::string kovFolder_;
  std::string kov_;
  int gui_ = -1;
  int guiPort_ = 0;
};

// The notification: the 26 capital letters over and over, 240 bytes.
inline std::string notification() {
  std::string payload;
  for (int i = 0; i < 240; ++i) payload += static_cast<char>('A' + i % 26);
  return payload;
}

// What a request line holds after a run: its state word and its sequence
// number field. A field left blank by the rule file reads as 0, so a line
// that zeb has rewritten shows "0" there unless an agent gave it a number.
struct LineState {
  const char* state;
  const char* number;
};

// The request file text with the state words and sequence-number fields of
// its request lines (in order) replaced; comment lines stay as they are.
inline std::string withStates(const std::string& text, const std::vector<LineState>& states) {
  std::string result = text;
  size_t request = 0;
  for (size_t start = 0; start < result.size();) {
    size_t end = result.find('\n', start);
    if (end == std::string::npos) end = result.size();
    if (result[start] != ';' && end - start > 20) {
      if (request >= states.size()) {
        ADD_FAILURE() << "more request lines than states";
        return result;
      }
      std::string number = states[request].number;
      number.resize(5, ' ');
      result.replace(start + 6, 4, states[request].state);
      result.replace(start + 11, 5, number);
      ++request;
    }
    start = end + 1;
  }
  EXPECT_EQ(request, states.size()) << "fewer request lines than states";
  return result;
}

inline mode_t permissions(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

inline bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace e2e

#endif
