// SPDX-License-Identifier: Apache-2.0
#include "commands/windowscommandline.h"

#include <cstring>

namespace windowscommandline {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

size_t skipBlanks(const std::string& line, size_t p) {
  while (p < line.size() && isBlank(line[p])) ++p;
  return p;
}

// Reads the program name from p; returns where the arguments begin.
size_t readProgramName(const std::string& line, size_t p, std::string* name) {
  bool quoting = false;
  while (p < line.size()) {
    char c = line[p];
    if (c == '"') {
      quoting = !quoting;
    } else if (isBlank(c) && !quoting) {
      break;
    } else {
      name->push_back(c);
    }
    ++p;
  }
  return p;
}

}  // namespace

bool programNameEndsAtBlank(const std::string& line) {
  size_t p = skipBlanks(line, 0);
  bool quoting = false;
  bool lastQuoted = false;
  for (; p < line.size(); ++p) {
    const char c = line[p];
    if (c == '"') {
      quoting = !quoting;
    } else if (isBlank(c) && !quoting) {
      break;
    } else {
      lastQuoted = quoting;
    }
  }
  return !lastQuoted && skipBlanks(line, p) < line.size();
}

namespace {

// Reads one argument from p (not a blank); returns where it ended.
size_t readArgument(const std::string& line, size_t p, std::string* arg) {
  bool quoting = false;
  while (p < line.size()) {
    char c = line[p];
    if (c == '\\') {
      size_t backslashes = 0;
      while (p < line.size() && line[p] == '\\') {
        ++backslashes;
        ++p;
      }
      if (p < line.size() && line[p] == '"') {
        arg->append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg->push_back('"');
          ++p;
        }
        // An even count leaves the quote to be read as one below.
      } else {
        arg->append(backslashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoting && p + 1 < line.size() && line[p + 1] == '"') {
        arg->push_back('"');
        quoting = false;
        p += 2;
      } else {
        quoting = !quoting;
        ++p;
      }
      continue;
    }
    if (isBlank(c) && !quoting) break;
    arg->push_back(c);
    ++p;
  }
  return p;
}

bool needsQuotes(const std::string& text) {
  return text.empty() || text.find_first_of(" \t\"") != std::string::npos;
}

// The argument in double quotes, for the C run time's split: the backslashes
// before a quote double; the quote itself follows one more backslash (\"),
// or, with doubledQuote, is written twice (""), which the run time reads as
// one quote as well and which keeps cmd's view of quotes in step.
std::string inQuotes(const std::string& argument, bool doubledQuote) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes, '\\');
      quoted.push_back(doubledQuote ? '"' : '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  // Backslashes before the closing quote double so that it stays a quote.
  quoted.append(2 * backslashes, '\\');
  quoted.push_back('"');
  return quoted;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t p = skipBlanks(line, 0);
  if (p == line.size()) return args;
  std::string name;
  p = readProgramName(line, p, &name);
  args.push_back(name);
  for (;;) {
    p = skipBlanks(line, p);
    if (p == line.size()) break;
    std::string arg;
    p = readArgument(line, p, &arg);
    args.push_back(arg);
  }
  return args;
}

std::string quoteArgument(const std::string& argument) {
  return needsQuotes(argument) ? inQuotes(argument, false) : argument;
}

bool joinCommandLine(const std::vector<std::string>& args, std::string* line) {
  if (args.empty()) {
    line->clear();
    return true;
  }
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) return false;
  }
  const std::string& name = args[0];
  if (name.find('"') != std::string::npos) return false;
  std::string joined = needsQuotes(name) ? "\"" + name + "\"" : name;
  for (size_t i = 1; i < args.size(); ++i) {
    joined += ' ';
    joined += quoteArgument(args[i]);
  }
  *line = joined;
  return true;
}

namespace {

bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[text.size() - length + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return false;
  }
  return true;
}

// The characters that cmd acts on in a command line, but for "%".
const char cmdSpecial[] = "\"&|<>^()!";

// An argument as a batch file receives it (see batchCommandLine).
std::string batchArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t,;=\"&|<>^()%!") == std::string::npos) return argument;
  return inQuotes(argument, true);
}

}  // namespace

bool isBatchFile(const std::string& program) {
  // Windows drops a name's trailing dots and blanks: "setup.cmd." and
  // "kesp.cmd " are batch files to it.
  const size_t end = program.find_last_not_of(". ");
  const std::string name = end == std::string::npos ? std::string() : program.substr(0, end + 1);
  return endsWithIgnoringCase(name, ".bat") || endsWithIgnoringCase(name, ".cmd");
}

bool batchCommandLine(const std::string& cmdPath, const std::string& script, const std::vector<std::string>& args,
                      std::string* line, std::string* refusal) {
  if (script.find_first_of("%\"") != std::string::npos) {
    *refusal = "the batch file's path holds a '%' or a double quote, which cmd.exe would act on";
    return false;
  }
  std::string text = "\"" + cmdPath + "\" /d /v:off /s /c \"\"" + script + "\"";
  for (const std::string& arg : args) {
    if (arg.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      *refusal = "an argument for a batch file holds a line break or a NUL byte, which cmd.exe cannot pass on";
      return false;
    }
    text += ' ';
    for (char c : batchArgument(arg)) {
      if (c == '%') {
        // cmd expands variables before it looks at carets, so "^%" does not
        // keep "%PATH%" whole. "%cd:~,%" is a part of the current folder's
        // name of no length: it expands to nothing, and it takes the "%" that
        // could have closed a variable's name.
        text += "%%cd:~,%";
        continue;
      }
      if (std::strchr(cmdSpecial, c) != nullptr) text += '^';
      text += c;
    }
  }
  text += '"';
  if (text.size() > maximumCmdLine) {
    *refusal = "command line too long";
    return false;
  }
  *line = text;
  return true;
}

}  // namespace windowscommandline
