// SPDX-License-Identifier: Apache-2.0
// Test child: appends its arguments (after the program) as one line to the
// file named by RECORD_ARGS_FILE, fields joined by tabs with backslash, tab,
// line feed and carriage return escaped as \\ \t \n \r. When
// RECORD_ARGS_ENV_FILE is set, writes its whole environment there, one
// "NAME=value" a line. Exits with RECORD_ARGS_EXIT (0 when unset).

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
#define environ _environ
#else
extern char** environ;
#endif

namespace {

std::string escape(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    switch (*p) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += *p;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* file = std::getenv("RECORD_ARGS_FILE")) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) line += '\t';
      line += escape(argv[i]);
    }
    std::ofstream(file, std::ios::binary | std::ios::app) << line << "\n";
  }
  if (const char* file = std::getenv("RECORD_ARGS_ENV_FILE")) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (char** e = environ; *e != nullptr; ++e) out << *e << "\n";
  }
  const char* code = std::getenv("RECORD_ARGS_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
