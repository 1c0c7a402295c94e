// SPDX-License-Identifier: Apache-2.0
#include "commands/windowscommandline.h"

namespace windowscommandline {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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

size_t skipBlanks(const std::string& line, size_t p) {
  while (p < line.size() && isBlank(line[p])) ++p;
  return p;
}

bool needsQuotes(const std::string& text) {
  return text.empty() || text.find_first_of(" \t\"") != std::string::npos;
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
  if (!needsQuotes(argument)) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Each backslash before a quote doubles, and one more escapes it.
      quoted.append(2 * backslashes + 1, '\\');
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

}  // namespace windowscommandline
