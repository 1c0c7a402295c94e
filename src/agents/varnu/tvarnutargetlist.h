// SPDX-License-Identifier: Apache-2.0
#ifndef AGENTS_VARNU_TVARNUTARGETLIST_H
#define AGENTS_VARNU_TVARNUTARGETLIST_H

#include "rado/jarray.h"
#include "rado/jstring.h"

// The target options of an install: " -w <target>" for each of up to 16
// targets; for more, one " -w <group>" naming an agent group "zebgrpN" that
// is created to hold them all. Empty when there are no targets or no group
// could be created.
String makeTargetList(const StringArray& targets);

// Runs "addgp <group>" with the targets from firstIndex on, at most nine of
// them. Returns the tool's exit code (-1 when it could not be started).
int addGroup(const String& groupName, const StringArray& targets, int firstIndex);

#endif
