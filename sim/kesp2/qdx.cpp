// SPDX-License-Identifier: Apache-2.0
// qdx.exe: a stand-in for the Kesp2 agent's catalogue tool, answering the
// "list" and "build" commands ZEB sends.

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/simcatalogue.h"
#include "common/simcomplete.h"
#include "common/simstate.h"
#include "common/simtext.h"
#include "kesp2/kesp2state.h"

namespace {

constexpr int exitUsage = 2;
constexpr size_t labelWidth = 19;
// The listing's status column: "I" installed, "C" catalogued only.
constexpr size_t statusColumn = 33;
// The tools are console programs of the agent's platform: their lines end in
// CR LF, where the Windows zeb.exe splits their output, and the Linux zeb as
// well ("line_end=lf": LF alone, as a Linux tool writes them).
std::string eol = "\r\n";

int usage(const std::string& why) {
  std::cerr << "qdx.exe: " << why << "\n"
            << "qdx.exe: usage: qdx.exe list NAME [-w TARGET] | build PACKAGE fs:NAME [/s:SERVER]\n";
  return exitUsage;
}

struct ListCall {
  std::string name;
  std::string target;
  bool haveTarget = false;
};

struct BuildCall {
  std::string package;
  std::string fsName;
  std::string server;
  bool haveServer = false;
};

// "list NAME [-w TARGET]"
int parseList(const std::vector<std::string>& words, ListCall& call) {
  bool haveName = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "-w") {
      if (call.haveTarget || i + 1 == words.size()) return usage("-w needs one target");
      call.target = words[++i];
      call.haveTarget = true;
    } else if (!words[i].empty() && words[i][0] == '-') {
      return usage("unknown option " + words[i]);
    } else if (haveName) {
      return usage("list takes one name");
    } else {
      call.name = words[i];
      haveName = true;
    }
  }
  return haveName ? 0 : usage("list needs a name");
}

// "build PACKAGE fs:NAME [/s:SERVER]"
int parseBuild(const std::vector<std::string>& words, BuildCall& call) {
  bool havePackage = false;
  bool haveFs = false;
  for (const std::string& word : words) {
    if (word.compare(0, 3, "fs:") == 0) {
      if (haveFs || word.size() == 3) return usage("build needs one fs:NAME");
      call.fsName = word.substr(3);
      haveFs = true;
    } else if (word.compare(0, 3, "/s:") == 0) {
      if (call.haveServer) return usage("/s: given twice");
      call.server = word.substr(3);
      call.haveServer = true;
    } else if (havePackage || word.empty() || word[0] == '-') {
      return usage("unexpected word " + word);
    } else {
      call.package = word;
      havePackage = true;
    }
  }
  return havePackage && haveFs ? 0 : usage("build needs a package and fs:NAME");
}

// Nine lines for a catalogued object, the ninth being its row with the
// status in column 33; four lines for an unknown one.
void list(const sim::State& state, ListCall call, std::ostringstream& out) {
  if (!call.haveTarget) call.target = state.config("target");
  sim::Catalogue catalogue(state);
  out << "QDX0100I Catalogue listing" << eol;
  out << sim::column("Catalogue name:", labelWidth) << call.name << eol;
  out << sim::column("Target:", labelWidth) << call.target << eol;
  if (!catalogue.has(call.name)) {
    out << "QDX0104W No entry found" << eol;
    return;
  }
  out << sim::column("Type:", labelWidth) << "package" << eol;
  out << sim::column("Version:", labelWidth) << "1.0" << eol;
  out << sim::column("Entries:", labelWidth) << "1" << eol;
  out << sim::column("Name", statusColumn) << "S Target" << eol;
  out << std::string(statusColumn - 1, '-') << " - " << std::string(16, '-') << eol;
  char status = catalogue.status(call.name, call.target) == "installed" ? 'I' : 'C';
  out << sim::column(call.name.substr(0, statusColumn - 1), statusColumn) << status << " " << call.target << eol;
}

// A package listed in "packages", or an existing file, is built and
// catalogued; any other gets a "QVR" line and exit code 0, which is how the
// real tool reports its errors.
void build(const sim::State& state, const BuildCall& call, std::ostringstream& out) {
  bool known = false;
  for (const std::string& line : state.readLines("packages")) {
    if (sim::trim(line) == call.package) known = true;
  }
  std::error_code ec;
  if (!known && !std::filesystem::is_regular_file(call.package, ec)) {
    out << "QVR0404E Package " << call.package << " not found" << eol;
    return;
  }
  sim::Catalogue catalogue(state);
  catalogue.add(call.package);
  catalogue.save();
  out << "QDX0200I Package " << call.package << " built as " << call.fsName;
  if (call.haveServer) out << " for server " << call.server;
  out << eol;
}

}  // namespace

int main(int argc, char** argv) {
  sim::State state(kesp2::stateSetup("qdx.exe"));
  if (!sim::openState(state, argc, argv)) return 1;
  std::ostringstream out;
  int status = 0;
  {
    sim::State::Lock lock(state);
    state.logCall(argc, argv);
    eol = state.lineEnd();
    if (argc < 2) return usage("no command");
    std::string command = argv[1];
    std::vector<std::string> words(argv + 2, argv + argc);
    ListCall listCall;
    BuildCall buildCall;
    if (command == "list") {
      status = parseList(words, listCall);
    } else if (command == "build") {
      status = parseBuild(words, buildCall);
    } else {
      return usage("unknown command " + command);
    }
    if (status != 0) return status;
    std::string canned;
    if (state.cannedReply(command, canned, status)) {
      out << canned;
    } else if (command == "list") {
      list(state, listCall, out);
    } else {
      build(state, buildCall, out);
    }
  }
  std::cout << out.str();
  return status;
}
