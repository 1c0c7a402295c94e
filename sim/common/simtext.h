// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMTEXT_H
#define ZEB_SIM_COMMON_SIMTEXT_H

#include <string>
#include <vector>

// Text helpers shared by the agent simulators.
namespace sim {

// One field of a record line: backslash, tab, line feed and carriage return
// are written as \\, \t, \n and \r, so that fields can be joined by tabs and
// records kept one per line.
std::string escapeField(const std::string& text);
std::string unescapeField(const std::string& text);

// Fields escaped and joined by tabs / a record line split back into fields.
std::string joinFields(const std::vector<std::string>& fields);
std::vector<std::string> splitFields(const std::string& line);

std::string trim(const std::string& text);

// The label followed by blanks up to the given column (at least one blank),
// so that the value written after it starts in that column.
std::string column(const std::string& label, size_t at);

// Reads a whole decimal number (an optional "-" and digits, nothing else).
bool parseNumber(const std::string& text, long& value);

// Words separated by blanks and tabs.
std::vector<std::string> splitWords(const std::string& text);

}  // namespace sim

#endif
