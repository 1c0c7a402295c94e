// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_RADOASSERT_H
#define RADO_RADOASSERT_H

// Consistency checks that only a defect can trip (destroying an object twice,
// releasing a counter that is already gone). They stay on in every build and
// name the source unit and line that the program's operators know them by.
[[noreturn]] void radoAssertFailed(const char* expression, const char* unit, int line);

#define RADO_ASSERT(expr, unit, line) ((expr) ? (void)0 : radoAssertFailed(#expr, unit, line))

#endif
