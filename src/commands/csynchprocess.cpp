#include "commands/csynchprocess.h"

#include <string>
#include <vector>

#include "commands/jprocess.h"
#include "commands/jruntime.h"
#include "rado/joutputstream.h"
#include "rado/trace.h"
#include "rado/zebmessages.h"

namespace {

// Splits the bytes written to it into output lines.
class OutputLines : public OutputStream {
 public:
  using OutputStream::write;
  void write(const uint8_t* buffer, int len) override {
    for (int i = 0; i < len; ++i) add(buffer[i]);
  }
  void write(int b) override { add(static_cast<uint8_t>(b)); }

  // The lines, the unfinished text last when something of it is left.
  StringArray* take() {
    trimEnd(pending);
    if (!pending.empty()) lines.push_back(pending);
    StringArray* result = new StringArray(static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
      (*result)[static_cast<int>(i)] = String(lines[i].data(), static_cast<int>(lines[i].size()));
    }
    return result;
  }

 private:
  void add(uint8_t byte) {
    if (byte == 0) return;
    pending.push_back(static_cast<char16_t>(byte));
    size_t n = pending.size();
    if (n >= 2 && pending[n - 2] == u'\r' && pending[n - 1] == u'\n') {
      trimEnd(pending);
      lines.push_back(pending);
      pending.clear();
    }
  }

  static void trimEnd(std::u16string& text) {
    size_t n = text.size();
    while (n > 0 && String::isTrimmable(text[n - 1])) --n;
    text.resize(n);
  }

  std::vector<std::u16string> lines;
  std::u16string pending;
};

}  // namespace

String CSynchProcess::shownCommandLine(const String& commandLine) {
  static const String passwordOption(" -p ");
  int at = commandLine.indexOf(passwordOption);
  if (at < 0) return commandLine;
  String shown = commandLine.substring(0, at + passwordOption.length() - 1);
  shown.append("********");
  return shown;
}

CSynchProcess::CSynchProcess(const String& program, const String& arguments)
    : program(program), arguments(arguments), output(new StringArray(0)) {
  this->program.trim();
  this->arguments.trim();
}

CSynchProcess::~CSynchProcess() { delete output; }

int CSynchProcess::execApp() {
  Trace trace("CSynchProcess::execApp");
  String commandLine(program);
  if (arguments.length() > 0) {
    commandLine.append(u' ');
    commandLine.append(arguments);
  }
  String shown = shownCommandLine(commandLine);
  trace << "executing program '" << shown << "'\n";
  logMessage(msg::ZEB0034, shown.toMultiByte());

  int result = -1;
  Process* process = Runtime::getRuntime()->exec(commandLine, static_cast<const char*>(nullptr));
  if (process != nullptr) {
    // Nothing is ever written to the child: a program that reads its input
    // ends instead of waiting for it.
    process->getOutputStream()->close();
    OutputLines lines;
    process->drainOutput(lines);
    result = process->waitFor();
    StringArray* received = lines.take();
    delete output;
    output = result < 0 ? new StringArray(0) : received;
    if (result < 0) delete received;
    delete process;
  }

  trace << "result of program execution is " << result << "\n";
  logMessage(msg::ZEB0035, result);
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << result << Trace::endl;
  return result;
}

const StringArray& CSynchProcess::getOutput() const { return *output; }
