// qdxrexec.exe: a stand-in for the Kesp2 agent's remote-execution tool. The
// remote system is this machine: it runs the program named after "E" with
// the arguments that follow, so that program's standard output and exit
// code are the tool's own. Words before "E" are the tool's own parameters;
// they are recorded and otherwise ignored.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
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

}  // namespace

int main(int argc, char** argv) {
  sim::State state(kesp2::stateSetup("qdxrexec.exe"));
  if (!sim::openState(state, argc, argv)) return 1;
  {
    sim::State::Lock lock(state);
    state.logCall(argc, argv);
  }
  int e = 1;
  while (e < argc && std::strcmp(argv[e], "E") != 0) ++e;
  if (e + 1 >= argc) {
    std::cerr << "qdxrexec.exe: usage: qdxrexec.exe [PARAMETERS] E PROGRAM [ARGUMENTS]\n";
    return 2;
  }
  std::string program = locate(argv[e + 1]);
  std::cout.flush();
  ::execvp(program.c_str(), argv + e + 1);
  std::cerr << "qdxrexec.exe: cannot run " << argv[e + 1] << ": " << std::strerror(errno) << "\n";
  return 127;
}
