// SPDX-License-Identifier: Apache-2.0
// qdxrexec.exe: a stand-in for the Kesp2 agent's remote-execution tool. The
// remote system is this machine: it runs the program named after "E" with
// the arguments that follow, so that program's standard output and exit
// code are the tool's own. Before "E" come the tool's own parameters, the
// only words it knows there: "-h HOST" (recorded only), "-u USER" and
// "-p PASSWORD", which must match the "user" and "password" of the state's
// "config" when those are set.

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/simplatform.h"
#include "common/simstate.h"
#include "kesp2/kesp2state.h"

namespace {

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
  // The program's requests come from the ZEB run that called this tool.
  std::string caller = std::to_string(sim::os::callerProcess());
  sim::os::setVariable(sim::os::callerVariable, caller);
  std::cout.flush();
  int status = 0;
  std::string error;
  if (sim::os::runInPlace(std::vector<std::string>(argv + e + 1, argv + argc), status, error)) return status;
  std::cerr << "qdxrexec.exe: cannot run " << argv[e + 1] << ": " << error << "\n";
  return status;
}
