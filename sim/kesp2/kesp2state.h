// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_KESP2_KESP2STATE_H
#define ZEB_SIM_KESP2_KESP2STATE_H

#include <string>

#include "common/simcomplete.h"
#include "common/simstate.h"

namespace kesp2 {

// The state the three Kesp2 tools share, recorded under the given tool name.
sim::StateSetup stateSetup(const std::string& tool);

// How the agent completes its requests: an install of an object it does not
// catalogue fails; a successful install marks the object installed.
sim::Agent agent();

}  // namespace kesp2

#endif
