// SPDX-License-Identifier: Apache-2.0
#include "driver/zeboptions.h"

#include <cstring>

#include "driver/agentfamilies.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jrandomaccessfile.h"
#include "rado/platform_env.h"
#include "rado/trace.h"
#include "requests/zebmessages.h"

namespace {

// Puts NAME=value into the environment; the platform keeps its own copy.
void putAssignment(const char* name, const String& value) {
  String assignment(name);
  assignment.append(u'=').append(value);
  platform::putEnvironment(assignment.toMultiByte());
}

// The credentials are kept for the termination runs as lines
// "VARIABLE = value" of the request data file, which is read a line read at
// a time: a value that would not fit one line, or that holds a line end,
// would make the data file unreadable or add lines of its own. Its reading
// trims a value, so one that begins or ends with a blank (or a tab) would
// reach the callbacks without it: another password than the submission's.
bool fitsDataFileLine(Trace& trace, const char* what, const char* key, const String& value) {
  const int lineBytes = static_cast<int>(std::strlen(key)) + 3 + value.length() + 2;
  const char* problem = nullptr;
  if (lineBytes > RandomAccessFile::maxLineBytes) problem = "is too long";
  if (value.length() > 0 &&
      (String::isTrimmable(value.charAt(0)) || String::isTrimmable(value.charAt(value.length() - 1)))) {
    problem = "begins or ends with a blank";
  }
  if (value.indexOf(u'\r') >= 0 || value.indexOf(u'\n') >= 0) problem = "holds a line end";
  if (problem == nullptr) return true;
  trace.setLevel(Trace::levelFatal) << "the " << what << " given " << problem << " (" << value.length()
                                    << " characters): its line in the request data file must fit "
                                    << RandomAccessFile::maxLineBytes << " bytes with its line end\n";
  return false;
}

int returnWith(Trace& trace, int result) {
  trace.setLevel(Trace::defaultLevel) << "== RETURN: " << result << Trace::endl;
  return result;
}

// The credential of a family that the option gives, or null.
const FamilyCredential* credentialOption(const String& argument) {
  for (const FamilyCredential* c : familyCredentials()) {
    if (argument == String(c->option)) return c;
  }
  return nullptr;
}

}  // namespace

int parseCommandLine(const StringArray& arguments) {
  Trace trace("::parseCommandLine");
  int count = arguments.length();
  if (count <= 1) return returnWith(trace, 0);

  for (int i = 1; i < count; ++i) {
    const String& argument = arguments[i];
    bool hasValue = i + 1 < count;
    if (const FamilyCredential* credential = credentialOption(argument)) {
      if (!hasValue) {
        trace.setLevel(Trace::levelFatal) << "missing " << credential->what << "\n";
        return returnWith(trace, -1);
      }
      // The value itself is never traced: it may be a secret.
      const String& value = arguments[++i];
      if (!fitsDataFileLine(trace, credential->what, credential->variable, value)) return returnWith(trace, -1);
      credential->apply(value);
      putAssignment(credential->variable, value);
    } else if (argument.compareTo(u"/REQUEST") == 0) {
      trace << "found "
            << "/REQUEST"
            << " option\n";
      RunState::guiSubmission = 1;
      if (!hasValue) {
        trace.setLevel(Trace::levelFatal) << "missing request file name\n";
        logMessage(msg::ZEB0002);
        return returnWith(trace, -1);
      }
      RunState::submittedRequestFile = arguments[++i];
      trace << "request file name is '" << RunState::submittedRequestFile << "'\n";
      File requestFile(RunState::submittedRequestFile, static_cast<const char16_t*>(nullptr));
      if (!requestFile.canRead()) {
        trace.setLevel(Trace::levelFatal) << "request file seems not readable\n";
        logMessage(msg::ZEB0001, RunState::submittedRequestFile.toMultiByte());
        return returnWith(trace, -1);
      }
    } else if (argument.compareTo(u"/SYNCH") == 0) {
      trace << "synchronous mode enabled (by "
            << "/SYNCH"
            << " option)\n";
    }
  }
  return returnWith(trace, 0);
}
