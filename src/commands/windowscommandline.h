// SPDX-License-Identifier: Apache-2.0
#ifndef COMMANDS_WINDOWSCOMMANDLINE_H
#define COMMANDS_WINDOWSCOMMANDLINE_H

#include <string>
#include <vector>

// The command line of a Windows program, as the Microsoft C run time splits
// it into argv and as a caller must quote an argument vector so that the
// child gets it back. Plain string code: every build has it, so the rules are
// tested everywhere.
//
// The program name (argv[0]) follows the simpler rule: a double quote toggles
// quoting and is dropped, a blank or tab outside quotes ends the name, and a
// backslash is always literal. The arguments after it follow the full rule:
// - blanks and tabs outside quotes separate arguments;
// - a double quote toggles quoting and is dropped;
// - 2n backslashes before a double quote give n backslashes and the quote
//   toggles; 2n+1 give n backslashes and a literal double quote;
// - any other backslash is literal;
// - inside quotes, two double quotes give one literal double quote and end
//   the quoted part;
// - a line that ends inside quotes ends the last argument there.
namespace windowscommandline {

// Splits a command line into its program name and arguments. Blanks and tabs
// before the program name are skipped; a line of nothing else gives no
// arguments at all.
std::vector<std::string> splitCommandLine(const std::string& line);

// One argument (not the program name) written so that splitting gives it
// back: unchanged when it is not empty and holds no blank, tab or double
// quote, else in double quotes with its backslashes and quotes escaped.
std::string quoteArgument(const std::string& argument);

// Writes args (the program name first) as one command line whose split gives
// args back. False, and *line untouched, when no command line can: the
// program name holds a double quote, or a text holds a NUL byte (the command
// line ends at the first one).
bool joinCommandLine(const std::vector<std::string>& args, std::string* line);

}  // namespace windowscommandline

#endif
