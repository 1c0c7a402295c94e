// SPDX-License-Identifier: Apache-2.0
#include "prep/zebexpand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "prep/tprofile.h"
#include "rado/jfile.h"
#include "rado/joutputstream.h"
#include "rado/jstring.h"
#include "rado/platform_env.h"
#include "rado/platform_lock.h"
#include "rado/trace.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/skippedcases.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

namespace {

// The fixed columns of a request line up to its parameters (columns 0-21).
const std::string templatePrefix = "X Q N null 0     lrun ";
const std::string expandedPrefix = "V Q N null 0     lrun ";

// Runs expandGuiRequest over files in a temporary directory: the GUI file
// "Vjob" (so the agent letter is V), the rule file "request.rul" and the
// output "out.req".
class Expansion {
 public:
  std::string gui(const std::string& text) { return dir_.write(guiName_, text); }
  std::string rules(const std::string& text) { return dir_.write("request.rul", text); }
  void setGuiName(const std::string& name) { guiName_ = name; }

  int run() {
    String guiPath(dir_.file(guiName_).c_str());
    String rulePath(dir_.file("request.rul").c_str());
    String directory(dir_.path().c_str());
    String name("out.req");
    return expandGuiRequest(guiPath.chars(), rulePath.chars(), directory.chars(), name.chars());
  }
  std::string output() const { return TempDir::read(outputPath()); }
  std::string outputPath() const { return dir_.file("out.req"); }
  bool outputExists() const { return File(outputPath().c_str()).exists(); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string guiName_ = "Vjob";
};

// Expands "job <parameters>" through a rule file whose section "job" holds
// the one template templatePrefix + tail; gives the parameter part of the request
// line written, or "<failed>".
std::string expandTail(const std::string& tail, const std::string& parameters) {
  Expansion e;
  e.rules("[job]\n" + templatePrefix + tail + "\n");
  std::string request = parameters.empty() ? "job" : "job " + parameters;
  e.gui(request + "\n");
  if (e.run() != 0) return "<failed>";
  std::string out = e.output();
  std::string comment = "; " + request + "\r\n";
  if (out.compare(0, comment.size(), comment) != 0) return "<no comment line>";
  out.erase(0, comment.size());
  if (out.compare(0, expandedPrefix.size(), expandedPrefix) != 0) {
    // A line trimmed down to the command word.
    return out == expandedPrefix.substr(0, expandedPrefix.size() - 1) + "\r\n" ? "" : "<bad line: " + out + ">";
  }
  out.erase(0, expandedPrefix.size());
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) return "<no line end>";
  out.erase(out.size() - 2);
  return out;
}

class ExpandRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* kovPath = platform::getEnvironment("KOVPATH");
    savedKovPath_ = std::string("KOVPATH=") + (kovPath != nullptr ? kovPath : "");
    platform::putEnvironment("ZEBX=ex");
    platform::putEnvironment("ZEBTESTVAR=alpha");
    platform::putEnvironment("ZEBNOSUCHVAR=");
    platform::putEnvironment("KOVPATH=/opt/kov");
  }
  void TearDown() override {
    platform::putEnvironment("ZEBX=");
    platform::putEnvironment("ZEBTESTVAR=");
    platform::putEnvironment(savedKovPath_.c_str());
  }

 private:
  std::string savedKovPath_;
};

struct PlaceholderCase {
  const char* name;
  const char* tail;
  const char* parameters;
  const char* expected;
};

TEST_F(ExpandRequestTest, PlaceholdersAreFilledInTheirPasses) {
  const PlaceholderCase cases[] = {
      {"two backslashes", R"(a\\b)", "", R"(a\b)"},
      {"three backslashes", R"(a\\\b)", "", R"(a\b)"},
      {"four backslashes", R"(a\\\\b)", "", R"(a\b)"},
      {"single backslash kept", R"(a\b)", "", R"(a\b)"},
      {"percent before backslash", R"(%\bin)", "", R"(\bin)"},
      {"run of percents before backslash", R"(x%%%\bin)", "", R"(x\bin)"},
      {"environment variable", "[%%ZEBTESTVAR]", "", "[alpha]"},
      {"two variables", "%%ZEBTESTVAR-%%ZEBX", "", "alpha-ex"},
      {"name ends at an underscore", "%%ZEBX_tail", "", "ex_tail"},
      {"unset variable removed", "[%%ZEBNOSUCHVAR]", "", "[]"},
      {"one-letter name stays, and later ones", "%%A %%ZEBX", "", "%%A %%ZEBX"},
      {"all parameters", "[%all]", R"(a "b c")", R"([a "b c"])"},
      {"second %all is argument 10 and ll", "%all+%all", "0 1 2 3 4 5 6 7 8 9 ten",
       "0 1 2 3 4 5 6 7 8 9 ten+tenll"},
      {"second %all without argument 10", "%all+%all", "p q", "p q+ll"},
      {"digit arguments", "%0,%1,%9", "a b c d e f g h i j", "a,b,j"},
      {"letter arguments", "%a,%z",
       "0 1 2 3 4 5 6 7 8 9 ten 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 last",
       "ten,last"},
      {"percent and two digits", "%12", "x y", "y2"},
      {"upper-case letter is no placeholder", "%A%Z", "x", "%A%Z"},
      {"argument with a blank is quoted", "%0 %1 %2", R"(obj "C:\Program Files\x" plain)",
       R"(obj "C:\Program Files\x" plain)"},
      {"quoting joins pieces", "<%0>", R"(a"b c"d)", R"(<"ab cd">)"},
      {"missing argument removed", "%0-%5", "a", "a-"},
      {"no parameters", "[%all][%0][%z]", "", "[][][]"},
      {"line trimmed after filling", "%0", "", ""},
  };
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expandTail(c.tail, c.parameters), c.expected);
  }
}

TEST_F(ExpandRequestTest, ShortTemplatesKeepTheirPlaceholders) {
  // 23 characters: only the agent letter changes.
  const std::string shortTemplate = R"(X %0 %1 %all \\\\ %%A.x)";
  ASSERT_EQ(shortTemplate.size(), 23u);
  // 24 characters: everything is filled.
  const std::string longTemplate = R"(X %0 %1 %all \\\\ %%A.xy)";

  Expansion e;
  e.rules("[job]\n" + shortTemplate + "\n" + longTemplate + "\n");
  e.gui("job p q\n");
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(),
            "; job p q\r\n"
            R"(V %0 %1 %all \\\\ %%A.x)"
            "\r\n"
            R"(V p q p q \ %%A.xy)"
            "\r\n");
}

TEST_F(ExpandRequestTest, WorkedExample) {
  Expansion e;
  e.setGuiName("Vsubmit");
  e.rules("; rules for the GUI\n[inst]\nX N Q null 0     inst %0 force %1 %%KOVPATH%\\bin\n");
  e.gui("inst pkg.obj \"/target dir/x\"\n");
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(),
            "; inst pkg.obj \"/target dir/x\"\r\n"
            "V N Q null 0     inst pkg.obj force \"/target dir/x\" /opt/kov\\bin\r\n");
}

TEST_F(ExpandRequestTest, TemplateWithEqualsLosesItsBlanks) {
  EXPECT_EQ(expandTail("set A = %0", "b"), "set A=b");
}

TEST_F(ExpandRequestTest, SelfReferencesFailInsteadOfRunningForever) {
  TempDir traceDir;
  const std::string tracePath = traceDir.file("trace.txt");
  struct Case {
    const char* name;
    const char* assignment;
    const char* tail;
    const char* parameters;
  };
  const Case cases[] = {
      {"growing variable", "ZEBSELF=<%%ZEBSELF>", "%%ZEBSELF", "x"},
      {"variable of constant length", "ZEBSELF=%%ZEBSELF", "[%%ZEBSELF]", "x"},
      {"argument naming itself", "ZEBSELF=", "[%0]", "%0"},
      {"argument doubling itself", "ZEBSELF=", "[%0]", "%0%0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::putEnvironment(c.assignment);
    Expansion e;
    e.rules("[job]\n" + templatePrefix + "first\n" + templatePrefix + c.tail + "\n" + templatePrefix + "never\n");
    std::string request = std::string("job ") + c.parameters;
    e.gui(request + "\n");
    String savedPath = Trace::tracePath();
    Trace::setTracePath(String(tracePath.c_str()));
    int result = e.run();
    Trace::setTracePath(savedPath);
    EXPECT_EQ(result, -1);
    // What was written before the failure is gone with it.
    EXPECT_EQ(e.output(), "");
    std::string trace = TempDir::read(tracePath);
    EXPECT_NE(trace.find("[F] ::expandRequest()  placeholders of template"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[F] ::expandGuiRequest()  trouble expanding request"), std::string::npos);
    std::remove(tracePath.c_str());
  }
  platform::putEnvironment("ZEBSELF=");
}

TEST_F(ExpandRequestTest, ExpandsTheGuiFileInOrder) {
  Expansion e;
  e.rules("[job]\n" + templatePrefix + "one %0\n" + templatePrefix +
          "two %0\n"
          "[other]\n" +
          templatePrefix +
          "other %all\n"
          "[JOB]\n" +
          templatePrefix + "shadowed\n");
  e.gui(
      "\n"
      "; first comment   \r\n"
      "JOB a\r\n"
      "   \t\r\n"
      "  ;second\n"
      "\tOther x y  \n"
      "unknown p\n"
      "job b\n");
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(),
            "; first comment\r\n"
            "; JOB a\r\n" +
                expandedPrefix + "one a\r\n" + expandedPrefix + "two a\r\n" +
                ";second\r\n"
                "; Other x y\r\n" +
                expandedPrefix + "other x y\r\n" +
                "; unknown p\r\n"
                "; job b\r\n" +
                expandedPrefix + "one b\r\n" + expandedPrefix + "two b\r\n");
}

TEST_F(ExpandRequestTest, LeftoverOutputIsReplaced) {
  Expansion e;
  e.dir().write("out.req", "old line that must go\r\n");
  e.rules("[job]\n" + templatePrefix + "%0\n");
  e.gui("job new\n");
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(), "; job new\r\n" + expandedPrefix + "new\r\n");
}

TEST_F(ExpandRequestTest, BlankGuiFileGivesNoOutputFile) {
  Expansion e;
  e.rules("[job]\n" + templatePrefix + "%0\n");
  e.gui("\n   \r\n\t\n");
  EXPECT_EQ(e.run(), 0);
  EXPECT_FALSE(e.outputExists());
}

// A leftover under the output's name is emptied, not replaced: the run that
// expands holds its lock on that very file.
TEST_F(ExpandRequestTest, LeftoverOutputIsEmptiedInPlace) {
  Expansion e;
  e.dir().write("out.req", "leftover\r\n");
  const int held = platform::openLockHandle(e.outputPath().c_str(), false, nullptr);
  e.rules("[job]\n" + templatePrefix + "%0\n");
  e.gui("\n   \r\n\t\n");
  EXPECT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(), "");
  EXPECT_TRUE(platform::isSameFile(held, e.outputPath().c_str()));
  platform::closeLockHandle(held);
}

TEST_F(ExpandRequestTest, MissingInputsFailWithoutWriting) {
  struct Case {
    const char* name;
    bool writeGui;
    bool writeRules;
  };
  const Case cases[] = {
      {"no GUI file", false, true},
      {"no rule file", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expansion e;
    if (c.writeGui) e.gui("job a\n");
    if (c.writeRules) e.rules("[job]\n" + templatePrefix + "%0\n");
    e.dir().write("out.req", "leftover\r\n");
    EXPECT_EQ(e.run(), -1);
    EXPECT_EQ(e.output(), "leftover\r\n");
  }
}

TEST_F(ExpandRequestTest, UnwritableOutputFails) {
  Expansion e;
  e.rules("[job]\n" + templatePrefix + "%0\n");
  e.gui("job a\n");
  String gui(e.dir().file("Vjob").c_str());
  String rules(e.dir().file("request.rul").c_str());
  String directory(e.dir().file("no/such/dir").c_str());
  String name("out.req");
  EXPECT_EQ(expandGuiRequest(gui.chars(), rules.chars(), directory.chars(), name.chars()), -1);
}

// An output name that is a symbolic link (swapped in after the submission
// looked) is not written through: the file it points to keeps its bytes, a
// dangling one creates nothing.
TEST_F(ExpandRequestTest, OutputThatIsALinkIsNotWrittenThrough) {
  struct Case {
    const char* name;
    bool targetExists;
  };
  const Case cases[] = {{"link to a file elsewhere", true}, {"dangling link", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expansion e;
    e.rules("[job]\n" + templatePrefix + "%0\n");
    e.gui("job a\n");
    const std::string target = e.dir().file("elsewhere");
    if (c.targetExists) e.dir().write("elsewhere", "someone else's\n");
    MAKE_LINK_OR_SKIP(target, e.outputPath());
    EXPECT_EQ(e.run(), -1);
    if (c.targetExists) {
      EXPECT_EQ(TempDir::read(target), "someone else's\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
}

// The GUI file "run /bin/echo one", "run /bin/echo two" saved as UTF-16.
std::string utf16(const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string(1, c) + '\0';
  return wide;
}

// Lines that one line read cannot hold, in the GUI file or in the request
// file made from it, fail the expansion instead of losing or splitting lines.
TEST_F(ExpandRequestTest, LinesThatALineReadCannotHoldFailTheExpansion) {
  struct Case {
    const char* name;
    std::string gui;
    std::string fatal;  // the level-4 line that says why; "{gui}" is the GUI file's path
  };
  const std::string b1000(1000, 'B');
  const Case cases[] = {
      {"GUI file saved as UTF-16", utf16("run /bin/echo one\r\nrun /bin/echo two\r\n"),
       "::expandGuiRequest()  the GUI request file '{gui}' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"NUL byte in the second line", std::string("run a\nru\0n b\nrun c\n", 19),
       "::expandGuiRequest()  line 2 of the GUI request file '{gui}' holds a NUL byte"},
      {"GUI line longer than a line read", "run " + std::string(1100, 'B') + "\nrun c\n",
       "::expandGuiRequest()  line 1 of the GUI request file '{gui}' is longer than 1023 bytes with its line end"},
      {"two GUI lines joined by a lone CR", "run a\rrun b\r",
       "::expandGuiRequest()  line 1 of the GUI request file '{gui}' holds a carriage return that no line feed "
       "follows: save it with Windows or Unix line ends"},
      {"second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBFrun a\n",
       "::expandGuiRequest()  line 1 of the GUI request file '{gui}' holds a byte-order mark that is not the "
       "file's first bytes: save it as ANSI or UTF-8"},
      {"request line longer than a line read", "run a\nrun /bin/echo " + b1000 + "\n",
       "::expandRequest()  request line 1 of section 'run' would be 1034 bytes long with its line end, more "
       "than a line read holds (1023)"},
      {"comment line longer than a line read", ";" + std::string(1021, 'c') + "\n",
       "::expandGuiRequest()  GUI line 1 would be 1024 bytes long with its line end in the request file"},
      {"comment of a request longer than a line read", "run " + std::string(1018, 'B') + "\n",
       "::expandRequest()  the comment line of the request would be 1026 bytes long with its line end, more "
       "than a line read holds (1023)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceFiles traceFiles;
    Expansion e;
    e.rules("[run]\n" + templatePrefix + "%all\n");
    std::string gui = e.gui(c.gui);

    EXPECT_EQ(e.run(), -1);

    EXPECT_EQ(TempDir::read(gui), c.gui);
    // Lines written before the failure are gone with it: no part of a GUI
    // file is ever taken for a whole request file.
    EXPECT_EQ(e.output(), "");
    std::string fatal = c.fatal;
    if (fatal.find("{gui}") != std::string::npos) fatal.replace(fatal.find("{gui}"), 5, gui);
    std::string trace = traceFiles.trace();
    EXPECT_NE(trace.find("[F] " + fatal + "\r\n"), std::string::npos) << trace;
  }
}

// The limit is the line with its CR LF: 1021 characters still fit.
TEST_F(ExpandRequestTest, LinesUpToALineReadAreWritten) {
  Expansion e;
  e.rules("[run]\n" + templatePrefix + "%all\n");
  const std::string parameters(1021 - templatePrefix.size(), 'B');
  e.gui("run " + parameters);
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(), "; run " + parameters + "\r\n" + expandedPrefix + parameters + "\r\n");
}

// Windows editors put a UTF-8 byte-order mark first.
TEST_F(ExpandRequestTest, ByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  for (bool markGui : {false, true}) {
    for (bool markRules : {false, true}) {
      SCOPED_TRACE(std::string(markGui ? "GUI file" : "") + (markRules ? " rule file" : ""));
      Expansion e;
      e.rules((markRules ? mark : "") + "[run]\r\n" + templatePrefix + "%all\r\n");
      e.gui((markGui ? mark : "") + "run a\r\nrun b\r\n");
      ASSERT_EQ(e.run(), 0);
      // The mark makes the GUI file UTF-8, and its request file as well.
      EXPECT_EQ(e.output(), (markGui ? mark + "\r\n" : "") + "; run a\r\n" + expandedPrefix + "a\r\n; run b\r\n" +
                                expandedPrefix + "b\r\n");
    }
  }
}

// A UTF-8 GUI file's request file is UTF-8 again, the mark on a line of its
// own: the characters the GUI wrote, in the rule file's ANSI template too
// (on Windows the line went through the ANSI code page and back; 1252 is
// assumed there), and the line-read limit counts its bytes, not its
// characters.
TEST_F(ExpandRequestTest, Utf8GuiFileGivesAUtf8RequestFile) {
  if (portable::windows && portable::ansiCodePage() != 1252)
    GTEST_SKIP() << "the ANSI code page is " << portable::ansiCodePage()
                 << ", not 1252, where the cases' bytes hold";
  const std::string mark = "\xEF\xBB\xBF";
  const std::string eAcute = "\xC3\xA9";
  Expansion e;
  e.rules("[copy]\r\n" + templatePrefix + "D\xE9p\xF4t %0\r\n");
  e.gui(mark + "; " + eAcute + "\r\ncopy r" + eAcute + "sum" + eAcute + ".txt\r\n");
  ASSERT_EQ(e.run(), 0);
  const std::string depot = portable::windows ? "D" + eAcute + "p\xC3\xB4t" : "D\xE9p\xF4t";
  EXPECT_EQ(e.output(), mark + "\r\n; " + eAcute + "\r\n; copy r" + eAcute + "sum" + eAcute + ".txt\r\n" +
                            expandedPrefix + depot + " r" + eAcute + "sum" + eAcute + ".txt\r\n");

  // 1021 characters, 1022 bytes in UTF-8 with the "\xC3\xA9": past a line read.
  e.rules("[run]\r\n" + templatePrefix + "%all\r\n");
  e.gui(mark + "run " + eAcute + std::string(1021 - templatePrefix.size() - 1, 'B') + "\r\n");
  EXPECT_EQ(e.run(), -1);
}

// Submitting a file named as its own expansion: deleting the output first
// would delete the GUI's file.
TEST_F(ExpandRequestTest, OutputThatIsTheGuiFileFailsBeforeAnythingIsDeleted) {
  struct Case {
    const char* name;
    const char* guiName;  // relative to the folder
    bool link;            // the GUI's path is a symbolic link to the output
  };
  const Case cases[] = {
      {"same path", "out.req", false},
      {"another spelling", "./out.req", false},
      {"through a link", "Vjob", true},
  };
  SkippedCases skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceFiles traceFiles;
    Expansion e;
    e.rules("[run]\n" + templatePrefix + "%all\n");
    std::string gui = e.dir().write("Vjob", "run a\n");
    std::filesystem::rename(gui, e.outputPath());
    if (c.link && !portable::makeSymbolicLink(e.outputPath(), gui)) {
      skipped.add(c.name, "no symbolic link may be made here");  // Windows asks for a privilege
      continue;
    }
    String guiPath(e.dir().file(c.guiName).c_str());
    String rules(e.dir().file("request.rul").c_str());
    String directory(e.dir().path().c_str());
    String name("out.req");

    EXPECT_EQ(expandGuiRequest(guiPath.chars(), rules.chars(), directory.chars(), name.chars()), -1);

    EXPECT_EQ(e.output(), "run a\n");
    EXPECT_NE(traceFiles.trace().find("[F] ::expandGuiRequest()  the request file to write, '" + e.outputPath() +
                                      "', is the GUI request file itself: nothing is deleted\r\n"),
              std::string::npos)
        << traceFiles.trace();
  }
  REPORT_SKIPPED_CASES(skipped);
}

TEST_F(ExpandRequestTest, RuleFileThatCannotBeReadFailsLikeAMissingOne) {
  struct Case {
    const char* name;
    bool directory;  // a directory stands where the rule file should; else mode 000
  };
  SkippedCases skipped;
  for (const Case& c : {Case{"directory", true}, Case{"no read permission", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.directory && portable::permissionsDoNotBind()) {
      skipped.add(c.name, "permissions do not bind this process");
      continue;
    }
    if (!c.directory && !portable::hasFileModes) {
      skipped.add(c.name, "Windows has no mode that denies its owner reading");
      continue;
    }
    TraceFiles traceFiles;
    Expansion e;
    e.gui("run a\n");
    e.dir().write("out.req", "leftover\r\n");
    if (c.directory) {
      std::filesystem::create_directory(e.dir().file("request.rul"));
    } else {
      ASSERT_EQ(portable::setFileMode(e.rules("[run]\n" + templatePrefix + "%all\n"), 0), 0);
    }

    EXPECT_EQ(e.run(), -1);

    EXPECT_EQ(e.output(), "leftover\r\n");
    EXPECT_NE(traceFiles.trace().find("[F] ::expandGuiRequest()  the rule file '" + e.dir().file("request.rul") +
                                      "' cannot be opened: "),
              std::string::npos)
        << traceFiles.trace();
  }
  REPORT_SKIPPED_CASES(skipped);
}

// Still no error, but the operator learns why nothing was generated.
TEST_F(ExpandRequestTest, KeywordWithoutSectionIsTraced) {
  TraceFiles traceFiles;
  Expansion e;
  e.rules("[run]\n" + templatePrefix + "%all\n[empty]\n");
  e.gui("rnu a\nempty b\n");
  ASSERT_EQ(e.run(), 0);
  EXPECT_EQ(e.output(), "; rnu a\r\n; empty b\r\n");
  const std::string trace = traceFiles.trace();
  EXPECT_NE(trace.find("[W] ::expandRequest()  the rule file has no section 'rnu': the request gives no "
                       "request line\r\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("no section 'empty'"), std::string::npos);
  // The operator sees the typo in the message log too.
  EXPECT_NE(traceFiles.log().find("ZEB0044 [W] The GUI request keyword 'rnu' has no section in the rule file; the "
                                  "request is kept as a comment\r\n"),
            std::string::npos)
      << traceFiles.log();
  EXPECT_EQ(traceFiles.log().find("'empty'"), std::string::npos);
}

// A rule file is read whole or not at all: one that would expand requests
// into something else than written, or into nothing, fails the expansion
// before anything is written.
TEST_F(ExpandRequestTest, RuleFileThatCannotBeReadWholeFailsTheExpansion) {
  struct Case {
    const char* name;
    std::string rules;
    std::string fatal;  // after "[F] ::expandGuiRequest()  "; "{rules}" is the rule file's path
  };
  const std::string run = "[run]\r\n" + templatePrefix + "%all\r\n";
  const Case cases[] = {
      {"saved as UTF-16", utf16(run), "the rule file '{rules}' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"saved as UTF-16 with its mark", "\xFF\xFE" + utf16(run),
       "the rule file '{rules}' was saved as UTF-16: save it as ANSI or UTF-8"},
      {"a line that starts with a NUL byte", run + std::string("\0[more]\r\n", 10),
       "line 3 of the rule file '{rules}' holds a NUL byte"},
      // Cut at 1023 bytes, its tail would be a template of its own.
      {"a template longer than a line read", "[run]\r\n" + templatePrefix + std::string(1100, 'B') + "\r\n",
       "line 2 of the rule file '{rules}' is longer than 1023 bytes with its line end"},
      {"CR line ends", "[run]\r" + templatePrefix + "%all\r",
       "line 1 of the rule file '{rules}' holds a carriage return that no line feed follows: save it "
       "with Windows or Unix line ends"},
      {"a byte-order mark on a later line", run + "\xEF\xBB\xBF[more]\r\n",
       "line 3 of the rule file '{rules}' holds a byte-order mark that is not the file's first bytes: "
       "save it as ANSI or UTF-8"},
      {"0 bytes", "", "the rule file '{rules}' has no sections"},
      {"no section header", templatePrefix + "%all\r\n", "the rule file '{rules}' has no sections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceFiles traceFiles;
    Expansion e;
    const std::string rules = e.rules(c.rules);
    e.gui("run a\n");

    EXPECT_EQ(e.run(), -1);

    EXPECT_FALSE(std::filesystem::exists(e.dir().file("out.req"))) << "nothing written";
    std::string fatal = c.fatal;
    fatal.replace(fatal.find("{rules}"), 7, rules);
    EXPECT_NE(traceFiles.trace().find("[F] ::expandGuiRequest()  " + fatal + "\r\n"), std::string::npos)
        << traceFiles.trace();
  }
}

// The agent letter is the first letter of the GUI file's own name, also when
// its path is written with "/" on Windows (Z:/kov/.../requests/Kjob): the
// drive letter never becomes the agent letter.
TEST_F(ExpandRequestTest, AgentLetterComesFromTheNameWhateverTheSeparators) {
  Expansion e;
  e.setGuiName("Kjob");
  e.rules("[run]\n" + templatePrefix + "%all\n");
  e.gui("run a\n");
  std::string slashed = e.dir().file("Kjob");
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  String guiPath(slashed.c_str());
  String rulePath(e.dir().file("request.rul").c_str());
  String directory(e.dir().path().c_str());
  String name("out.req");

  ASSERT_EQ(expandGuiRequest(guiPath.chars(), rulePath.chars(), directory.chars(), name.chars()), 0);

  EXPECT_EQ(e.output(), "; run a\r\nK Q N null 0     lrun a\r\n");
}

TEST_F(ExpandRequestTest, ExpandRequestDirectly) {
  TempDir dir;
  std::string rulesPath = dir.write("rules", "[k]\n" + templatePrefix + "%0 end\n");
  TProfile rules(File(rulesPath.c_str()));
  File output(dir.file("out").c_str());

  EXPECT_EQ(expandRequest(u'V', rules, String(" \t "), output), -1);
  EXPECT_FALSE(output.exists());

  // Agent 0 leaves column 0 as the template has it.
  EXPECT_EQ(expandRequest(0, rules, String("k  two"), output), 0);
  // The parameters begin one delimiter after the keyword and are trimmed.
  EXPECT_EQ(expandRequest(u'K', rules, String("k\targ"), output), 0);
  EXPECT_EQ(TempDir::read(dir.file("out")), "; k  two\r\n" + templatePrefix +
                                                "two end\r\n"
                                                "; k\targ\r\n"
                                                "K" +
                                                templatePrefix.substr(1) + "arg end\r\n");
}

// Keeps every write call apart, as a kill between two of them would leave
// the file.
class WriteCalls : public OutputStream {
 public:
  using OutputStream::write;
  platform::Result write(const uint8_t* buffer, int len) override {
    calls.emplace_back(reinterpret_cast<const char*>(buffer), len);
    return platform::Result();
  }
  platform::Result write(int b) override {
    calls.emplace_back(1, static_cast<char>(b));
    return platform::Result();
  }
  std::vector<std::string> calls;
};

// A run killed during the expansion leaves whole lines only: each line
// goes out with its line end in one write.
TEST(WriteLine, OneWriteHoldsTheLineAndItsEnd) {
  WriteCalls out;
  EXPECT_TRUE(writeLine(out, String("K Q N null       lrun /bin/true"), 1));
  EXPECT_TRUE(writeLine(out, String("; comment"), 1));
  EXPECT_TRUE(writeLine(out, String("tail"), 0));
  EXPECT_EQ(out.calls, (std::vector<std::string>{"K Q N null       lrun /bin/true\r\n", "; comment\r\n", "tail"}));
}

}  // namespace
