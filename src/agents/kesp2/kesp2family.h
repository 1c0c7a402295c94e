// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_KESP2_KESP2FAMILY_H
#define AGENTS_KESP2_KESP2FAMILY_H

#include "commands/agentfamily.h"

// The Kesp2 agent family: requests with the agent letter "K", callbacks with
// the originator "$kesp2$".
extern const AgentFamily kesp2Family;

#endif
