// qdxrexec.exe: a stand-in for the Kesp2 agent's remote-execution tool. The
// remote system is this machine: it runs the program named after "E" with
// the arguments that follow, so that program's standard output and exit
// code are the tool's own. Before "E" come the tool's own parameters, the
// only words it knows there: "-h HOST" (recorded only), "-u USER" and
// "-p PASSWORD", which must match the "user" and "password" of the state's
// "config" when those are set.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "common/simstate.h"
#include "kesp2/kesp2state.h"

namespace {

// A bare name is looked for beside this program first (where the other
// tools are), then along PATH.
std::string locate(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    std::string beside = dir.substr(0, dir.rfind('/') + 1) + name;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  return name;
}

constexpr int exitUsage = 2;
constexpr int exitCredentials = 3;

int usage(const std::string& why) {
  std::cerr << "qdxrexec.exe: " << why << "\n"
            << "qdxrexec.exe: usage: qdxrexec.exe [-h HOST] [-u USER] [-p PASSWORD] E PROGRAM [ARGUMENTS]\n";
  return exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  sim::State state(kesp2::stateSetup("qdxrexec.exe"));
  if (!sim::openState(state, argc, argv)) return 1;
  std::string user;
  std::string password;
  {
    sim::State::Lock lock(state);
    state.logCall(argc, argv);
    user = state.config("user");
    password = state.config("password");
  }
  std::map<std::string, std::string> parameters;
  int e = 1;
  for (; e < argc && std::strcmp(argv[e], "E") != 0; e += 2) {
    std::string word = argv[e];
    if (word != "-h" && word != "-u" && word != "-p") return usage("unknown parameter " + word);
    if (parameters.count(word) != 0) return usage("parameter " + word + " given twice");
    if (e + 1 >= argc) return usage("parameter " + word + " needs a value");
    parameters[word] = argv[e + 1];
  }
  if (e + 1 >= argc) return usage("no program after E");
  for (const auto& [option, expected] : {std::pair{"-u", user}, std::pair{"-p", password}}) {
    if (expected.empty()) continue;
    auto given = parameters.find(option);
    if (given == parameters.end() || given->second != expected) {
      std::cerr << "qdxrexec.exe: authentication failed: " << (given == parameters.end() ? "no " : "wrong ")
                << (std::string(option) == "-u" ? "user" : "password") << "\n";
      return exitCredentials;
    }
  }
  std::string program = locate(argv[e + 1]);
  std::cout.flush();
  ::execvp(program.c_str(), argv + e + 1);
  std::cerr << "qdxrexec.exe: cannot run " << argv[e + 1] << ": " << std::strerror(errno) << "\n";
  return 127;
}
