// SPDX-License-Identifier: Apache-2.0
#include "kesp2/kesp2state.h"

#include "common/simcatalogue.h"

namespace kesp2 {

// Each of the three Kesp2 tools passes only its own name here, so all of them get the same
// variable names, directory name and default files.
sim::StateSetup stateSetup(const std::string& tool) {
  sim::StateSetup setup;
  setup.tool = tool;
  setup.envVar = "KESP2_SIM_STATE";
  setup.defaultDirName = "kesp2-sim";
  setup.termprocEnvVar = "KESP2_SIM_TERMPROC";
  setup.credentialsEnvVar = "KESP2_SIM_CREDENTIALS";
  // Each pair names a state file and its starting text; "sequence" starts at 1 and "catalogue"
  // starts empty.
  setup.defaults = {
      {"config",
       "# Kesp2 agent simulator\n"
       "# server: the agent server; target: this system's target name\n"
       "server=KSRV01\n"
       "target=ZEBHOST\n"
       "# the termination procedure the agent calls (see termprocs)\n"
       "termproc=ZEB.TERM.PROC.1\n"
       "# when set, qdxrexec.exe must be given them (-u / -p before E)\n"
       "user=\n"
       "password=\n"
       "# manual: simctl complete; auto: completed once the submitter has ended\n"
       "mode=manual\n"
       "auto_wait_seconds=3600\n"},
      {"packages", "# packages that build finds, one a line\n"},
      {"catalogue", ""},
      {"termprocs", "# termination procedure name=program\n"},
      {"failcodes", "# object=completion code\n"},
      {"sequence", "1\n"},
  };
  return setup;
}

sim::Agent agent() {
  sim::Agent result;
  // Only an install is checked: an install of an uncatalogued object gives codeUnknownObject,
  // while any other operation, such as exec, gives codeSuccess.
  result.outcome = [](const sim::State& state, const sim::Request& request) {
    if (request.operation == "install" && !sim::Catalogue(state).has(request.object))
      return sim::codeUnknownObject;
    return sim::codeSuccess;
  };
  // Every target of the install is marked installed and the catalogue is saved once after the
  // loop; other operations leave it as it was.
  result.applySuccess = [](const sim::State& state, const sim::Request& request) {
    if (request.operation != "install") return;
    sim::Catalogue catalogue(state);
    for (const std::string& target : request.targets) catalogue.setStatus(request.object, target, "installed");
    catalogue.save();
  };
  return result;
}

}  // namespace kesp2
