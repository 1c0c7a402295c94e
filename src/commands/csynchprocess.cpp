// SPDX-License-Identifier: Apache-2.0
#include "commands/csynchprocess.h"

#include <string>
#include <vector>

#include "commands/jprocess.h"
#include "commands/jruntime.h"
#include "commands/platform_process.h"
#include "commands/windowscommandline.h"
#include "rado/joutputstream.h"
#include "rado/trace.h"
#include "requests/runstop.h"
#include "requests/zebmessages.h"

namespace {

// Splits the bytes written to it into output lines. Memory stays bounded
// whatever the program prints: at most maxOutputLines lines and
// maxOutputCharacters characters of them are kept; once a line does not fit,
// it and every later line are only counted. A runner that keeps no output
// throws everything away as it arrives.
class OutputLines : public OutputStream {
 public:
  explicit OutputLines(bool keep) : keep_(keep) {}

  using OutputStream::write;
  platform::Result write(const uint8_t* buffer, int len) override {
    if (!keep_) return platform::Result();
    for (int i = 0; i < len; ++i) add(buffer[i]);
    return platform::Result();
  }
  platform::Result write(int b) override {
    if (keep_) add(static_cast<uint8_t>(b));
    return platform::Result();
  }

  // The lines, the unfinished text last when something of it is left.
  StringArray* take() {
    if (hasText_) {
      if (dropping_) {
        ++dropped_;
      } else {
        trimEnd(pending_);
        lines_.push_back(String(pending_.c_str()));
      }
    }
    StringArray* result = new StringArray(static_cast<int>(lines_.size()));
    for (size_t i = 0; i < lines_.size(); ++i) (*result)[static_cast<int>(i)] = lines_[i];
    return result;
  }

  long long dropped() const { return dropped_; }
  int kept() const { return static_cast<int>(lines_.size()); }

 private:
  void add(uint8_t byte) {
    if (byte == 0) return;
    const bool lineEnd =
        byte == '\n' && (platform::outputLineEnd == platform::OutputLineEnd::lineFeed || last_ == '\r');
    last_ = byte;
    if (!String::isTrimmable(byte)) hasText_ = true;
    if (dropping_) {
      if (lineEnd) endDroppedLine();
      return;
    }
    pending_.push_back(static_cast<char>(byte));
    if (lineEnd) {
      characters_ += static_cast<long long>(pending_.size());
      trimEnd(pending_);
      lines_.push_back(String(pending_.c_str()));
      pending_.clear();
      hasText_ = false;
      if (static_cast<int>(lines_.size()) == CSynchProcess::maxOutputLines) startDropping();
    } else if (characters_ + static_cast<long long>(pending_.size()) > CSynchProcess::maxOutputCharacters) {
      startDropping();
    }
  }

  void startDropping() {
    dropping_ = true;
    std::string().swap(pending_);
  }

  void endDroppedLine() {
    ++dropped_;
    hasText_ = false;
  }

  static void trimEnd(std::string& text) {
    size_t n = text.size();
    while (n > 0 && String::isTrimmable(static_cast<unsigned char>(text[n - 1]))) --n;
    text.resize(n);
  }

  bool keep_;
  bool dropping_ = false;
  // Something other than blanks and control characters since the last line
  // end: the unfinished text then counts as a line.
  bool hasText_ = false;
  uint8_t last_ = 0;
  long long characters_ = 0;  // kept so far, line ends included
  long long dropped_ = 0;
  std::vector<String> lines_;
  std::string pending_;  // one byte per character, as received
};

int toolLimitSeconds = 0;
int commandLimitSeconds = 0;
int limitEnds = 0;

}  // namespace

ArgumentVector::ArgumentVector(const String& program) : program_(programElement(program)), shownProgram_(program) {
  shownProgram_.trim();
}

String ArgumentVector::programElement(const String& setting) {
  // A program's name can hold no double quote on Windows, and a POSIX path
  // with one could never be named in a setting: every quote is one that
  // was written to keep a path with blanks whole.
  String element;
  for (int i = 0; i < setting.length(); ++i) {
    if (setting.charAt(i) != u'"') element.append(setting.charAt(i));
  }
  return element.trim();
}

ArgumentVector& ArgumentVector::addProgram(const String& program) { return add(programElement(program)); }

ArgumentVector& ArgumentVector::add(const String& argument) {
  arguments_.push_back(argument);
  appendShown(String(windowscommandline::quoteArgument(argument.toMultiByte()).c_str()));
  return *this;
}

ArgumentVector& ArgumentVector::addWritten(const String& text) {
  // The split's first element is a program name, read by a rule of its own:
  // a stand-in goes first so that the text is read as arguments.
  std::vector<std::string> split = windowscommandline::splitCommandLine(std::string("x ") + text.toMultiByte());
  for (size_t i = 1; i < split.size(); ++i) arguments_.push_back(String(split[i].c_str()));
  appendShown(text);
  return *this;
}

ArgumentVector& ArgumentVector::addRequestArgument(const TCmdLine& args, int index) {
  return addWritten(args.getQuotedArg(index));
}

void ArgumentVector::appendShown(const String& piece) {
  // One blank after each piece, as the command lines were always written: an
  // empty piece or one that ends in a blank shows as two blanks in a row.
  if (shownAny_) shown_.append(u' ');
  shown_.append(piece);
  shownAny_ = true;
}

std::vector<std::string> ArgumentVector::elements() const {
  std::vector<std::string> all;
  all.push_back(program_.toMultiByte());
  for (const String& argument : arguments_) all.push_back(argument.toMultiByte());
  return all;
}

String CSynchProcess::shownCommandLine(const String& commandLine) {
  static const String passwordOption(" -p ");
  String shown;
  int from = 0;
  for (;;) {
    const int at = commandLine.indexOf(passwordOption, from);
    if (at < 0) break;
    const int word = at + passwordOption.length();
    shown.append(commandLine.substring(from, word - 1)).append("********");
    // The word ends at a blank or a tab outside double quotes; a quote after
    // an odd number of backslashes is one of its characters.
    int end = word;
    bool quoted = false;
    int backslashes = 0;
    for (; end < commandLine.length(); ++end) {
      const char16_t c = commandLine.charAt(end);
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'"' && backslashes % 2 == 0) quoted = !quoted;
      backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    from = end;
  }
  return shown.append(commandLine.substring(from));
}

CSynchProcess::CSynchProcess(const String& programText, const String& argumentText)
    : program(programText), arguments(argumentText), output(new StringArray(0)), keepOutput_(true) {
  program.trim();
  arguments.trim();
}

CSynchProcess::CSynchProcess(const ArgumentVector& call)
    : program(call.shownProgram_),
      arguments(call.shown_),
      elements_(call.elements()),
      output(new StringArray(0)),
      keepOutput_(true) {
  arguments.trim();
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
  Process* process = elements_.empty()
                         ? Runtime::getRuntime()->exec(commandLine, static_cast<const char*>(nullptr))
                         : Runtime::getRuntime()->exec(elements_, nullptr);
  if (process != nullptr) {
    // Nothing is ever written to the child: a program that reads its input
    // ends instead of waiting for it. A pipe's close cannot fail.
    (void)process->getOutputStream()->close();
    OutputLines lines(keepOutput_);
    const int limit = timeLimitSeconds(localProgram_);
    const platform::DrainEnd end = process->drainOutput(lines, limit);
    if (end == platform::DrainEnd::ended) {
      result = process->waitFor();
      if (!process->hasEnded()) {
        trace.setLevel(Trace::levelError)
            << "the end of program '" << program << "' could not be collected: its result is unknown\n";
      }
    } else {
      // A stop is said before the program is ended; a limit once it is.
      if (end == platform::DrainEnd::stopped) (void)runStopped();
      process->destroy(endGraceSeconds);
      (void)process->waitFor();
      if (end == platform::DrainEnd::timedOut) {
        ++limitEnds;
        trace.setLevel(Trace::levelError)
            << "program '" << program << "' did not end within " << limit << " seconds and was ended\n";
        logMessage(msg::ZEB0047, program.toMultiByte(), limit);
      } else {
        trace.setLevel(Trace::levelFatal) << "program '" << program << "' was ended: the run was asked to stop\n";
      }
    }
    StringArray* received = lines.take();
    delete output;
    output = result < 0 ? new StringArray(0) : received;
    if (result < 0) delete received;
    delete process;
    if (lines.dropped() > 0) {
      trace.setLevel(Trace::levelWarning) << "dropped " << std::to_string(lines.dropped()).c_str()
                                          << " output line(s) after the first " << lines.kept() << "\n";
    }
  } else {
    const platform::Result& failure = Runtime::getRuntime()->lastExecFailure();
    trace.setLevel(Trace::levelError) << "cannot start program '" << program << "': " << failure.text().c_str()
                                      << "\n";
    logMessage(msg::ZEB0039, program.toMultiByte(), failure.text().c_str());
  }

  trace << "result of program execution is " << result << "\n";
  logMessage(msg::ZEB0035, result);
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << result << Trace::endl;
  return result;
}

const StringArray& CSynchProcess::getOutput() const { return *output; }

void CSynchProcess::setOutputKept(bool kept) { keepOutput_ = kept; }

void CSynchProcess::setLocalProgram(bool local) { localProgram_ = local; }

void CSynchProcess::setTimeLimits(int toolSeconds, int commandSeconds) {
  toolLimitSeconds = toolSeconds;
  commandLimitSeconds = commandSeconds;
}

int CSynchProcess::timeLimitSeconds(bool localProgram) {
  return localProgram ? commandLimitSeconds : toolLimitSeconds;
}

int CSynchProcess::timeLimitEnds() { return limitEnds; }
