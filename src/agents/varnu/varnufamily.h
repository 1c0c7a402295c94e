// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_VARNUFAMILY_H
#define AGENTS_VARNU_VARNUFAMILY_H

#include "commands/agentfamily.h"

// The Varnu agent family: requests with any agent letter and callbacks with
// any originator that no other family takes.
extern const AgentFamily varnuFamily;

#endif
