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

// Whether the program name of the line ended at a blank or a tab outside
// quotes with more of the line after it, its last character written outside
// quotes: then it may be the part before a blank of an unquoted path, as
// C:\Agent is of the line C:\Agent Tools\tool.exe -x, rather than a whole
// name. A name that ends inside quotes, as in the line "C:\my dir\tool" -x,
// or that runs to the line's end is whole.
bool programNameEndsAtBlank(const std::string& line);

// One argument (not the program name) written so that splitting gives it
// back: unchanged when it is not empty and holds no blank, tab or double
// quote, else in double quotes with its backslashes and quotes escaped.
std::string quoteArgument(const std::string& argument);

// Writes args (the program name first) as one command line whose split gives
// args back. False, and *line untouched, when no command line can: the
// program name holds a double quote, or a text holds a NUL byte (the command
// line ends at the first one).
bool joinCommandLine(const std::vector<std::string>& args, std::string* line);

// Whether the program is a batch file (its name ends in ".bat" or ".cmd", in
// any case, once the trailing dots and blanks that Windows drops are
// dropped), which only cmd.exe can run.
bool isBatchFile(const std::string& program);

// The command line that has cmd.exe (the path cmdPath) run the batch file
// script with args, and act on nothing in them:
//   "<cmdPath>" /d /v:off /s /c ""<script>" <arguments>"
// /d: no AutoRun commands; /v:off: "!" expands nothing; /s: cmd takes the
// text between the outer quotes as it is.
//
// The batch file receives (%*) each argument as a program's command line
// carries it, with one difference that keeps cmd's own view of quotes in
// step with it: an argument that holds a blank, a tab, a double quote or any
// of & | < > ^ ( ) % ! , ; = is put in double quotes, a double quote inside
// it written as two ("") and the backslashes before a quote doubled. So %1
// is the first argument with its quotes, %~1 without them, and a line such as
//   "program.exe" %*
// hands the arguments on whole and runs nothing of theirs. On the way through
// cmd's own line every one of those characters, the quotes included, is
// escaped with "^", and each "%" followed by an expansion to nothing
// ("%cd:~,%"), so that cmd never sees an operator or a variable in them.
//
// False, with the reason in *refusal, when no such line can be written: an
// argument holds a line feed, a carriage return or a NUL byte (cmd ends its
// command there), the script's path holds a "%" or a double quote, or the
// line would pass maximumCmdLine characters ("command line too long": cmd.exe
// refuses such a line without running anything and ends with 1).
bool batchCommandLine(const std::string& cmdPath, const std::string& script, const std::vector<std::string>& args,
                      std::string* line, std::string* refusal);

// The longest command line cmd.exe takes.
const size_t maximumCmdLine = 8191;

}  // namespace windowscommandline

#endif
