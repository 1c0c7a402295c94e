// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_E2E_FLOWS_H
#define ZEB_TESTS_E2E_FLOWS_H

// The roll-out flows the end-to-end tests submit: for each agent family a
// GUI request that expands into a request file with two asynchronous
// requests, and what the file holds after each run.

#include <string>
#include <vector>

#include "e2e/deployment.h"

namespace e2e {

// Every flow's first asynchronous request gets this sequence number from
// its agent, the second the next one.
const char* const firstSequence = "41";

inline const char* const rolloutRules =
    "; Roll-out flows, one per agent family.\r\n"
    "[varnu-rollout]\r\n"
    "V Q N null       bld. %0\r\n"
    "V Q N null       send %0 noforce %1\r\n"
    "V Q N null       inst %0 force %1\r\n"
    "V Q N null       lscm %0 %1\r\n"
    "\r\n"
    "[kesp2-rollout]\r\n"
    "K Q N null       bld. %0\r\n"
    "K Q N null       inst %0 force\r\n"
    "K Q N null       lscm %0\r\n"
    "K Q N null       exec %0.setup /quiet\r\n"
    "K Q N null       ls.. %0\r\n";

struct Flow {
  const Family* family;
  std::string guiName;  // the GUI's request file
  std::string guiText;
  std::string expanded;  // the request file as the expansion writes it
  // The request file's name and the states of its requests after the
  // submission and after each of the two completions.
  std::vector<std::string> names;
  std::vector<std::vector<LineState>> states;
};

inline Flow varnuRollout() {
  return Flow{&varnu,
              "Vroll",
              "; nightly roll-out\r\n"
              "varnu-rollout editor-2.1 WKS017\r\n",
              "; nightly roll-out\r\n"
              "; varnu-rollout editor-2.1 WKS017\r\n"
              "V Q N null       bld. editor-2.1\r\n"
              "V Q N null       send editor-2.1 noforce WKS017\r\n"
              "V Q N null       inst editor-2.1 force WKS017\r\n"
              "V Q N null       lscm editor-2.1 WKS017\r\n",
              {"Vroll#VSRV01#41#send", "Vroll#VSRV01#42#install", "Vroll#VSRV01#42#ready"},
              {{{"done", "0"}, {"wait", "41"}, {"null", ""}, {"null", ""}},
               {{"done", "0"}, {"done", "41"}, {"wait", "42"}, {"null", ""}},
               {{"done", "0"}, {"done", "41"}, {"done", "42"}, {"done", "0"}}}};
}

inline Flow kesp2Rollout() {
  return Flow{&kesp2,
              "Kroll",
              "kesp2-rollout viewer-3.0\r\n",
              "; kesp2-rollout viewer-3.0\r\n"
              "K Q N null       bld. viewer-3.0\r\n"
              "K Q N null       inst viewer-3.0 force\r\n"
              "K Q N null       lscm viewer-3.0\r\n"
              "K Q N null       exec viewer-3.0.setup /quiet\r\n"
              "K Q N null       ls.. viewer-3.0\r\n",
              {"Kroll#KSRV01#41#install", "Kroll#KSRV01#42#exec", "Kroll#KSRV01#42#ready"},
              {{{"done", "0"}, {"wait", "41"}, {"null", ""}, {"null", ""}, {"null", ""}},
               {{"done", "0"}, {"done", "41"}, {"done", "0"}, {"wait", "42"}, {"null", ""}},
               {{"done", "0"}, {"done", "41"}, {"done", "0"}, {"done", "42"}, {"done", "0"}}}};
}

// The deployment ready for the roll-out flows: the rule file, the agents'
// sequence numbers, and the package the Kesp2 agent can build.
inline void prepareRollout(const Deployment& d) {
  d.writeRules(rolloutRules);
  for (const Family* f : {&varnu, &kesp2}) d.writeState(*f, "sequence", std::string(firstSequence) + "\n");
  d.writeState(kesp2, "packages", "viewer-3.0\n");
}

}  // namespace e2e

#endif
