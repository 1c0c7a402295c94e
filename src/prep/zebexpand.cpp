// SPDX-License-Identifier: Apache-2.0
#include "prep/zebexpand.h"

#include <cstring>
#include <memory>
#include <string>

#include "commands/tcmdline.h"
#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/joutputstream.h"
#include "rado/jrandomaccessfile.h"
#include "rado/jstring.h"
#include "rado/platform_env.h"
#include "rado/platform_text.h"
#include "rado/trace.h"
#include "requests/trequestfilelock.h"
#include "requests/zebmessages.h"

namespace {

// Columns 0 to 23 hold the fixed fields of a request line; only a template
// reaching past them has parameters, and so placeholders, to fill.
const int fixedColumns = 23;

// "%" followed by one of these stands for the argument at its position.
const char16_t argumentCharacters[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
const int argumentCharacterCount = 36;

int traceReturn(Trace& trace, int result) {
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << result << Trace::endl;
  return result;
}

bool isRequestDelimiter(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool isNameCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Where the two characters first stand together in the line, or -1: what
// indexOf finds for the two-character text, without making that text.
int indexOfPair(const String& line, char16_t first, char16_t second) {
  const char16_t* chars = line.chars();
  for (int i = 0; i + 1 < line.length(); ++i) {
    if (chars[i] == first && chars[i + 1] == second) return i;
  }
  return -1;
}

// Fills the placeholders of one template line in five passes. Every search
// starts again at the beginning of the line, so inserted text is searched
// too; an occurrence at position 0 (the agent column) counts as none. A line
// that keeps growing, or keeps being replaced, is given up.
class PlaceholderFiller {
 public:
  PlaceholderFiller(Trace& trace, const String& parameters) : trace_(trace), parameters_(parameters) {}

  // False when the line ran past the bounds.
  bool fill(String& line, const String& source) {
    replacements_ = 0;
    int p;

    // Any run of backslashes ends as one.
    while ((p = indexOfPair(line, u'\\', u'\\')) > 0) line.removeAt(p);

    // Every pass below looks for a "%"; a line without one is done, but its
    // arguments are still split as every line's are.
    if (line.indexOf(u'%') < 0) {
      TCmdLine arguments(parameters_);
      return true;
    }

    // "%" before a backslash goes.
    while ((p = indexOfPair(line, u'%', u'\\')) > 0) line.removeAt(p);

    // "%%NAME": the environment variable NAME, a run of at least two letters
    // or digits. A shorter name ends the pass and stays as written.
    while ((p = indexOfPair(line, u'%', u'%')) > 0) {
      int end = p + 2;
      while (end < line.length() && isNameCharacter(line.charAt(end))) ++end;
      if (end - (p + 2) < 2) break;
      String name = line.substring(p + 2, end - 1);
      line.remove(p, end - 1);
      const char* value = platform::getEnvironment(name.toMultiByte());
      if (value != nullptr) {
        line.insert(p, String(value));
      } else {
        trace_.setLevel(Trace::levelError) << "cannot find environment variable " << name << "\n";
      }
      if (!withinBounds(line, source)) return false;
    }

    // The first "%all": the whole parameter text.
    if ((p = line.indexOf(String(u"%all"))) > 0) {
      line.remove(p, p + 3);
      line.insert(p, parameters_);
      if (!withinBounds(line, source)) return false;
    }

    // "%0" to "%9" and "%a" to "%z": the arguments 0 to 35, quoted when they
    // hold a blank; a missing argument leaves nothing.
    TCmdLine arguments(parameters_);
    for (int i = 0; i < argumentCharacterCount; ++i) {
      while ((p = indexOfPair(line, u'%', argumentCharacters[i])) > 0) {
        line.remove(p, p + 1);
        if (i < arguments.getArgCount()) line.insert(p, arguments.getQuotedArg(i));
        if (!withinBounds(line, source)) return false;
      }
    }
    return true;
  }

 private:
  bool withinBounds(const String& line, const String& source) {
    ++replacements_;
    if (line.length() <= maxExpandedLineLength && replacements_ <= maxExpansionReplacements) return true;
    trace_.setLevel(Trace::levelFatal)
        << "placeholders of template '" << source << "' keep expanding (" << replacements_ << " replacements, "
        << line.length() << " characters): a variable or an argument refers to itself; expansion stopped\n";
    return false;
  }

  Trace& trace_;
  const String& parameters_;
  int replacements_ = 0;
};

// The bytes of a line of the request file: a file expanded from a UTF-8
// GUI file is UTF-8 as well, so that the runs read it as the GUI wrote it.
std::string encoded(const String& line, bool utf8) {
  return utf8 ? platform::utf8FromNarrow(line.toMultiByte()) : std::string(line.toMultiByte());
}

// The bytes of the line with its CR LF.
int lineBytes(const String& line, bool utf8) { return static_cast<int>(encoded(line, utf8).size()) + 2; }

// A request file is read a line read at a time: a line that, with its CR
// LF, would not fit one would be cut, and its rest taken for another line.
bool fitsLineRead(const String& line, bool utf8) {
  return lineBytes(line, utf8) <= RandomAccessFile::maxLineBytes;
}

}  // namespace

platform::Result writeLine(OutputStream& out, const String& text, int newline) {
  // One write for the line and its end: a run killed during the expansion
  // leaves whole lines only.
  std::string bytes = text.toMultiByte();
  if (newline != 0) bytes.append("\r\n");
  return out.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

namespace {

// Writes one line of the request file; false, after a level-4 trace line
// with the reason, when it was not written whole (a full disk): the
// expansion must then fail rather than run a file cut short.
bool writeRequestLine(Trace& trace, OutputStream& out, const File& output, const String& line, bool utf8) {
  std::string bytes = encoded(line, utf8);
  bytes.append("\r\n");
  // One write for the line and its end: a run killed during the expansion
  // leaves whole lines only.
  const platform::Result written =
      out.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  if (written) return true;
  trace.setLevel(Trace::levelFatal) << "cannot write request file '" << output.getPath()
                                    << "': " << written.text().c_str() << "\n";
  return false;
}

// Closes the request file after its lines; false, said as a failed write,
// when the close reports that what was written may be lost.
bool closeRequestFile(Trace& trace, OutputStream& out, const File& output) {
  const platform::Result closed = out.close();
  if (closed) return true;
  trace.setLevel(Trace::levelFatal) << "cannot write request file '" << output.getPath()
                                    << "': " << closed.text().c_str() << "\n";
  return false;
}

// Opens the request file to append to it; false after a level-4 trace line
// with the reason. Every open of the output refuses a symbolic link: one
// swapped in under the name after the submission looked must not make the
// expansion write the file it points to.
bool openForAppending(Trace& trace, FileOutputStream& out, const File& output) {
  if (out.getFD().valid()) return true;
  trace.setLevel(Trace::levelFatal) << "cannot open request file '" << output.getPath()
                                    << "' for writing: " << platform::lastErrorText().c_str() << "\n";
  return false;
}

}  // namespace

int expandRequest(char16_t agent, const TProfile& rules, const String& request, const File& output, bool utf8) {
  Trace trace("::expandRequest");

  // The keyword is the first word; the parameters begin one delimiter after it.
  int start = 0;
  while (start < request.length() && isRequestDelimiter(request.charAt(start))) ++start;
  if (start == request.length()) {
    trace.setLevel(Trace::levelWarning) << "not enough tokens...\n";
    return traceReturn(trace, -1);
  }
  trace << "request: " << request << "\n";
  int end = start;
  while (end < request.length() && !isRequestDelimiter(request.charAt(end))) ++end;
  String keyword = request.substring(start, end - 1);
  StringArray templates = rules.getSectionLines(keyword.toMultiByte());

  String parameters = end + 1 < request.length() ? request.substring(end + 1) : String();
  trace << "params: " << parameters << "\n";
  parameters.trim();

  FileOutputStream out(output, true, FileOutputStream::Links::refuse);
  if (!openForAppending(trace, out, output)) return traceReturn(trace, -1);
  String comment(u"; ");
  comment.append(request);
  if (!fitsLineRead(comment, utf8)) {
    trace.setLevel(Trace::levelFatal) << "the comment line of the request would be " << lineBytes(comment, utf8)
                                      << " bytes long with its line end, more than a line read holds ("
                                      << RandomAccessFile::maxLineBytes << ")\n";
    return traceReturn(trace, -1);
  }
  if (!writeRequestLine(trace, out, output, comment, utf8)) return traceReturn(trace, -1);
  if (!rules.hasSection(keyword.toMultiByte())) {
    trace.setLevel(Trace::levelWarning)
        << "the rule file has no section '" << keyword << "': the request gives no request line\n";
    // A typo in a keyword runs nothing: the operator sees it in the log.
    logMessage(msg::ZEB0044, keyword.toMultiByte());
  }

  PlaceholderFiller filler(trace, parameters);
  for (int i = 0; i < templates.length(); ++i) {
    String line = templates[i];
    if (agent != 0 && line.length() > 0) line.setCharAt(0, agent);
    if (line.length() > fixedColumns && !filler.fill(line, templates[i])) {
      return traceReturn(trace, -1);
    }
    line.trim();
    if (!fitsLineRead(line, utf8)) {
      trace.setLevel(Trace::levelFatal)
          << "request line " << i + 1 << " of section '" << keyword << "' would be " << lineBytes(line, utf8)
          << " bytes long with its line end, more than a line "
          << "read holds (" << RandomAccessFile::maxLineBytes << ")\n";
      return traceReturn(trace, -1);
    }
    if (!writeRequestLine(trace, out, output, line, utf8)) return traceReturn(trace, -1);
  }
  if (!closeRequestFile(trace, out, output)) return traceReturn(trace, -1);
  return traceReturn(trace, 0);
}

namespace {

// Expands the lines of the GUI file into output, which is empty.
int expandLines(Trace& trace, RandomAccessFile& in, const File& guiFile, char16_t agent, const TProfile& rules,
                const File& output) {
  for (int number = 1;; ++number) {
    RandomAccessFile::Line read = in.readWholeLine();
    if (read.atEnd) break;
    // A line that cannot be read as written is no end of the file and never
    // several lines or two lines run together: each would run something
    // else than the GUI wrote, or lose the rest of its requests.
    if (read.problem != RandomAccessFile::LineProblem::none) {
      trace.setLevel(Trace::levelFatal)
          << RandomAccessFile::whyUnusable("GUI request file", guiFile.getPath(), number, read).c_str() << "\n";
      return -1;
    }
    const bool utf8 = read.utf8;
    // The request file of a UTF-8 GUI file starts with the mark, on a line
    // of its own: no request line's columns or length change by it.
    if (number == 1 && utf8) {
      static const uint8_t markLine[] = {0xEF, 0xBB, 0xBF, '\r', '\n'};
      FileOutputStream out(output, true, FileOutputStream::Links::refuse);
      if (!openForAppending(trace, out, output)) return -1;
      const platform::Result written = out.write(markLine, static_cast<int>(sizeof markLine));
      if (!written) {
        trace.setLevel(Trace::levelFatal)
            << "cannot write request file '" << output.getPath() << "': " << written.text().c_str() << "\n";
        return -1;
      }
      if (!closeRequestFile(trace, out, output)) return -1;
    }
    String& line = read.text;
    line.trim();
    if (line.length() == 0) continue;
    if (line.charAt(0) == u';') {
      if (!fitsLineRead(line, utf8)) {
        trace.setLevel(Trace::levelFatal) << "GUI line " << number << " would be " << lineBytes(line, utf8)
                                          << " bytes long with its line end in the request file\n";
        return -1;
      }
      FileOutputStream out(output, true, FileOutputStream::Links::refuse);
      if (!openForAppending(trace, out, output) || !writeRequestLine(trace, out, output, line, utf8) ||
          !closeRequestFile(trace, out, output)) {
        return -1;
      }
      continue;
    }
    if (expandRequest(agent, rules, line, output, utf8) != 0) {
      trace.setLevel(Trace::levelFatal) << "GUI line " << number << " could not be expanded\n";
      trace.setLevel(Trace::levelFatal) << "trouble expanding request\n";
      return -1;
    }
  }
  return 0;
}

// Empties the output of a failed expansion (on a full disk that also gives
// its space back); false after a level-4 trace line when it cannot be.
bool empty(Trace& trace, const File& output) {
  FileOutputStream emptied(output, false, FileOutputStream::Links::refuse);
  if (emptied.getFD().valid()) {
    // Nothing was written: a close that fails loses nothing.
    (void)emptied.close();
    return true;
  }
  trace.setLevel(Trace::levelFatal) << "cannot empty request file '" << output.getPath()
                                    << "': " << platform::lastErrorText().c_str() << "\n";
  return false;
}

}  // namespace

int expandGuiRequest(const char16_t* guiRequestPath, const char16_t* ruleFilePath, const char16_t* outputDirectory,
                     const char16_t* outputName, int waitSeconds) {
  Trace trace("::expandGuiRequest");
  trace << "expanding '" << String(guiRequestPath) << "' into '" << String(outputName) << "' by rule file '"
        << String(ruleFilePath) << "'\n";

  File guiFile(guiRequestPath);
  if (!guiFile.exists()) {
    trace.setLevel(Trace::levelFatal) << "cannot find request file from GUI\n";
    return traceReturn(trace, -1);
  }
  File ruleFile(ruleFilePath);
  if (!ruleFile.exists()) {
    trace.setLevel(Trace::levelFatal) << "cannot find rule file for expanding GUI requests\n";
    return traceReturn(trace, -1);
  }

  File output(outputDirectory, outputName);
  // Emptying the output would destroy the GUI's own file.
  if (output.isSameFile(guiFile)) {
    trace.setLevel(Trace::levelFatal) << "the request file to write, '" << output.getPath()
                                      << "', is the GUI request file itself: nothing is deleted\n";
    return traceReturn(trace, -1);
  }
  // A rule file that cannot be read would expand every request into nothing.
  TProfile rules(ruleFile);
  if (!rules.wasRead()) {
    trace.setLevel(Trace::levelFatal) << rules.whyUnread("rule file").c_str() << "\n";
    return traceReturn(trace, -1);
  }
  // An empty rule file (a failed copy) or one without a single header would
  // expand every request into its comment alone: the file would end "ready"
  // with nothing run.
  if (rules.getSectionCount() == 0) {
    trace.setLevel(Trace::levelFatal) << "the rule file '" << ruleFile.getPath() << "' has no sections\n";
    return traceReturn(trace, -1);
  }
  // Emptied, not deleted: the run may hold its lock on this very file.
  if (output.exists() && !empty(trace, output)) return traceReturn(trace, -1);

  // Another program (a virus scanner, an indexer, the GUI still writing it)
  // may hold it a moment without sharing it: waited out as a request file's
  // hold is.
  std::unique_ptr<RandomAccessFile> opened;
  const platform::Result openedResult = retryWhileHeld(waitSeconds, [&] {
    opened.reset(new RandomAccessFile(guiFile, u"r"));
    return opened->getFD().valid() ? platform::Result() : platform::lastError();
  });
  if (!openedResult) {
    trace.setLevel(Trace::levelFatal) << "cannot open GUI request file '" << guiFile.getPath()
                                      << "': " << openedResult.text().c_str() << "\n";
    return traceReturn(trace, -1);
  }
  RandomAccessFile& in = *opened;
  // The GUI names its file after the agent: its first letter goes into
  // column 0 of every request line.
  String guiName = guiFile.getName();
  char16_t agent = guiName.length() > 0 ? guiName.charAt(0) : 0;

  if (expandLines(trace, in, guiFile, agent, rules, output) != 0) {
    // Whatever empty gives, the expansion has failed and says so.
    (void)empty(trace, output);
    return traceReturn(trace, -1);
  }
  return traceReturn(trace, 0);
}
