// SPDX-License-Identifier: Apache-2.0
#ifndef PREP_ZEBEXPAND_H
#define PREP_ZEBEXPAND_H

#include "rado/platform_error.h"

class File;
class OutputStream;
class String;
class TProfile;

// Expands the GUI request file into the request file outputDirectory/
// outputName (UTF-8, starting with the byte-order mark on a line of its own,
// when the GUI file starts with the mark): comments are copied, and each GUI request becomes a comment
// line followed by the request lines of its keyword's section in the rule
// file. The output is emptied first, then appended to line by line. Returns
// 0 when the whole GUI file was expanded, -1 otherwise: the output is then
// emptied again (unless it is the GUI file itself, which stays untouched),
// so that no part of an expansion is ever taken for a request file. A GUI
// file that another program holds without sharing it is tried again for up
// to waitSeconds (LockWaitSeconds); one that cannot be opened fails the
// expansion with a level-4 line that gives the reason.
int expandGuiRequest(const char16_t* guiRequestPath, const char16_t* ruleFilePath, const char16_t* outputDirectory,
                     const char16_t* outputName, int waitSeconds = 0);

// Writes the text's narrow form, then CR LF when newline is non-zero, in
// one write; fails unless every byte was written.
platform::Result writeLine(OutputStream& out, const String& text, int newline);

// Appends to output the comment line of one GUI request (trimmed, its first
// word the keyword) and the request lines made from the templates of the
// keyword's section in rules: column 0 becomes the agent letter (unless it is
// 0), and templates that reach the parameter columns get their placeholders
// filled from the environment and the request's parameters. Returns 0 when
// the lines were written; -1 when the request has no word, the output cannot
// be opened or written, or a placeholder keeps expanding without end. With
// utf8 the lines are written as UTF-8 (platform_text.h), for a request file
// that starts with the byte-order mark.
int expandRequest(char16_t agent, const TProfile& rules, const String& request, const File& output,
                  bool utf8 = false);

// A template line whose placeholders grow it beyond this many characters, or
// need more than maxExpansionReplacements replacements, is given up: such a
// line refers to itself through a variable or an argument.
const int maxExpandedLineLength = 65536;
const int maxExpansionReplacements = 4096;

#endif
