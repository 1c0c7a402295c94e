// SPDX-License-Identifier: Apache-2.0
// qdxproxy.exe: a stand-in for the Kesp2 agent's proxy tool. "ADD" and a
// request text queue the request with the agent's server and answer with
// the server and the request's sequence number; the agent later calls the
// termination procedure with the originator "$kesp2$". "simctl" controls
// the simulator.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/simcomplete.h"
#include "common/simplatform.h"
#include "common/simqueue.h"
#include "common/simstate.h"
#include "common/simtext.h"
#include "kesp2/kesp2state.h"

namespace {

constexpr int exitUsage = 2;
constexpr size_t valueColumn = 20;
// Answer lines end in CR LF, as the agent's console programs write them
// ("line_end=lf": LF alone).
std::string eol = "\r\n";

int usage(const std::string& why) {
  std::cerr << "qdxproxy.exe: " << why << "\n"
            << "qdxproxy.exe: usage: qdxproxy.exe ADD install OBJECT [force|noforce [TARGET]]"
            << " | ADD exec PROGRAM [ARGUMENTS] | simctl ...\n";
  return exitUsage;
}

// The request texts the agent takes: "install OBJECT [force|noforce
// [TARGET]]" and "exec PROGRAM [ARGUMENTS]".
bool validRequest(const std::vector<std::string>& words, std::string& why) {
  if (words.empty()) {
    why = "ADD needs a request";
    return false;
  }
  if (words[0] == "install") {
    if (words.size() < 2 || words.size() > 4) {
      why = "install takes an object, an option and a target";
      return false;
    }
    if (words.size() > 2 && words[2] != "force" && words[2] != "noforce") {
      why = "install option must be force or noforce";
      return false;
    }
    return true;
  }
  if (words[0] == "exec") {
    if (words.size() < 2) why = "exec needs a program";
    return words.size() >= 2;
  }
  why = "unknown request " + words[0];
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  sim::State state(kesp2::stateSetup("qdxproxy.exe"));
  if (!sim::openState(state, argc, argv)) return 1;
  if (argc >= 2 && std::string(argv[1]) == "simctl") {
    return sim::runControl(state, kesp2::agent(), std::vector<std::string>(argv + 2, argv + argc));
  }
  std::ostringstream out;
  int status = 0;
  long autoSequence = 0;
  {
    sim::State::Lock lock(state);
    state.logCall(argc, argv);
    eol = state.lineEnd();
    if (argc < 2 || std::string(argv[1]) != "ADD")
      return usage(argc < 2 ? "no command" : "unknown command " + std::string(argv[1]));
    std::vector<std::string> words(argv + 2, argv + argc);
    std::string why;
    if (!validRequest(words, why)) return usage(why);
    std::string canned;
    if (state.cannedReply("ADD", canned, status)) {
      out << canned;
    } else {
      sim::Request request;
      request.operation = words[0];
      request.object = words[1];
      request.server = state.config("server");
      request.originator = "$kesp2$";
      request.termproc = state.config("termproc", "ZEB.TERM.PROC.1");
      request.submitter = sim::os::callerProcess();
      if (request.operation == "install")
        request.targets.push_back(words.size() > 3 ? words[3] : state.config("target"));
      request.arguments.assign(argv + 1, argv + argc);
      long sequence = sim::queueRequest(state, request);
      out << "QDXP0010I Request added to the queue" << eol;
      out << sim::column("Server:", valueColumn) << request.server << eol;
      out << sim::column("Sequence number:", valueColumn) << sequence << eol;
      if (sim::automaticMode(state)) autoSequence = sequence;
    }
  }
  std::cout << out.str();
  std::cout.flush();
  if (autoSequence != 0) sim::startAutoCompletion(state, autoSequence);
  return status;
}
