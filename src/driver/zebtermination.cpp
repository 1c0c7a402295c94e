// SPDX-License-Identifier: Apache-2.0
#include "driver/zebtermination.h"

#include "agents/varnu/tagentvarnu.h"
#include "driver/trequestfilename.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jinteger.h"
#include "rado/platform_env.h"
#include "rado/platform_time.h"
#include "rado/trace.h"
#include "rado/trequestfilelock.h"
#include "rado/zebmessages.h"

WildcardFilter::WildcardFilter(const String& mask) : mask_(mask) {}

bool WildcardFilter::accept(const File*, const String* name) { return name != nullptr && matches(mask_, *name); }

bool WildcardFilter::matches(const String& mask, const String& name) {
  const int maskLength = mask.length();
  const int nameLength = name.length();
  int m = 0;
  int n = 0;
  // Where the mask resumes after the last "*", and where in the name that
  // "*" currently stops; on a mismatch the "*" swallows one more character.
  int resumeMask = -1;
  int resumeName = 0;
  while (n < nameLength) {
    if (m < maskLength && mask.charAt(m) == u'*') {
      while (m < maskLength && mask.charAt(m) == u'*') ++m;
      if (m == maskLength) return true;
      resumeMask = m;
      resumeName = n;
    } else if (m < maskLength && (mask.charAt(m) == u'?' || mask.charAt(m) == name.charAt(n))) {
      ++m;
      ++n;
    } else if (resumeMask >= 0) {
      m = resumeMask;
      n = ++resumeName;
    } else {
      return false;
    }
  }
  while (m < maskLength && mask.charAt(m) == u'*') ++m;
  return m == maskLength;
}

namespace {

const char16_t kesp2Originator[] = u"$kesp2$";

// How often a termination run looks again for a file that is not there yet.
const int callbackPollMilliseconds = 50;

// A name that becomes one folder below "topology" must stay one folder:
// arguments from outside must not lead the search anywhere else.
bool isSingleFolderName(const String& name) {
  if (name.length() == 0) return false;
  if (name == String(u".") || name == String(u"..")) return false;
  return name.indexOf(u'/') < 0 && name.indexOf(u'\\') < 0;
}

// Entries of the directory that match the mask and still wait: a name
// whose phase is "ready" or "failed" belongs to a file that has finished
// (agents' sequence numbers start again, so such a file may carry the same
// server and number as a waiting one).
bool hasFinished(const String& fileName) {
  const TRequestFileName name(fileName);
  return name.getPhase() == String(u"ready") || name.getPhase() == String(u"failed");
}

StringArray waitingFiles(const File& directory, const String& mask) {
  WildcardFilter filter(mask);
  const StringArray matching = directory.list(&filter);
  int waiting = 0;
  for (int i = 0; i < matching.length(); ++i) {
    if (!hasFinished(matching[i])) ++waiting;
  }
  StringArray names(waiting);
  for (int i = 0, n = 0; i < matching.length(); ++i) {
    if (!hasFinished(matching[i])) names[n++] = matching[i];
  }
  return names;
}

String topologyNameOf(const String& server, const String& originator) {
  if (originator == String(kesp2Originator)) {
    String name(u"ksp2_");
    name.append(server);
    return name;
  }
  return TAgentVarnu::getTopologyName(server.chars());
}

}  // namespace

int findWaitingRequestFile(Trace& trace, const StringArray& arguments, TRequestFileName& requestFileName,
                           TRequestFileLock* lock) {
  if (arguments.length() < 8) {
    trace.setLevel(Trace::levelFatal) << "too few arguments\n";
    logMessage(msg::ZEB0009);
    return -1;
  }

  const String& server = arguments[1];
  const String& originator = arguments[2];
  const String& sequenceText = arguments[3];
  const int sequenceNumber = Integer::parseInt(sequenceText, 10);

  trace << "server: " << server << ", originator: " << originator << ", code: " << sequenceNumber << "\n";
  // The "code" above is the sequence number; the agent's verdict is argument 6.
  trace << "completion code: " << Integer::parseInt(arguments[6], 10) << "\n";
  logMessage(msg::ZEB0019, server.toMultiByte(), originator.toMultiByte(), sequenceNumber);

  // Programs that the commands start learn the sequence number from NUMREQ;
  // an argument too long for it removes the variable instead.
  String assignment(u"NUMREQ=");
  if (sequenceText.length() <= 8) assignment.append(sequenceText);
  platform::putEnvironment(assignment.toMultiByte());

  // Checked before the Varnu tool is asked for the topology name.
  const bool plainServer = TRequestFileName::isServerName(server);
  String topologyName =
      plainServer || originator == String(kesp2Originator) ? topologyNameOf(server, originator) : String();
  String lowerTopologyName(topologyName);
  lowerTopologyName.toLowerCase();
  String directory(RunState::kovDirectory);
  directory.append(u"topology").append(File::separator).append(lowerTopologyName);
  directory.append(File::separator).append(u"requests");
  RunState::requestDirectory = directory;
  trace << "request path: " << directory << "\n";

  const char16_t separator[2] = {TRequestFileName::getSeparator(), 0};
  String mask(u"*");
  mask.append(separator).append(server).append(separator);
  mask.append(String::valueOf(sequenceNumber)).append(separator).append(u"*");
  trace << "file mask: " << mask << "\n";

  const bool searchable = plainServer && isSingleFolderName(topologyName);
  if (!plainServer) {
    trace.setLevel(Trace::levelError) << "server name is not a plain name, not searching\n";
  } else if (!searchable) {
    trace.setLevel(Trace::levelError) << "topology name is not a folder name, not searching\n";
  }
  const long long deadline =
      platform::monotonicMilliseconds() + static_cast<long long>(RunState::callbackWaitSeconds) * 1000;
  bool waitTraced = false;
  for (;;) {
    StringArray names;
    if (searchable) names = waitingFiles(File(directory), mask);

    if (names.length() == 0) {
      // The agent may call back before the submitting run has renamed the
      // file; a folder name that cannot exist is not worth waiting for.
      if (searchable && platform::monotonicMilliseconds() < deadline) {
        if (!waitTraced) {
          trace << "no waiting request file yet, looking again for up to " << RunState::callbackWaitSeconds
                << " seconds\n";
          waitTraced = true;
        }
        platform::sleepMilliseconds(callbackPollMilliseconds);
        continue;
      }
      trace.setLevel(Trace::levelFatal) << "cannot find request file\n";
      logMessage(msg::ZEB0007, directory.toMultiByte());
      return -1;
    }
    if (names.length() > 1) {
      trace.setLevel(Trace::levelFatal) << "multiple files satisfy the search condition\n";
      logMessage(msg::ZEB0008, directory.toMultiByte());
      return -1;
    }
    if (lock != nullptr) {
      const TRequestFileLock::Result result =
          lock->acquire(File(File(directory), names[0]), false, RunState::lockWaitSeconds);
      if (result == TRequestFileLock::gone) {
        trace << "request file '" << names[0] << "' was renamed by another run, searching again\n";
        continue;
      }
      if (result != TRequestFileLock::locked) {
        reportLocked(trace, result);
        return -1;
      }
    }
    requestFileName.parse(names[0]);
    return 0;
  }
}

void reportLocked(Trace& trace, int lockResult) {
  trace.setLevel(Trace::levelFatal) << (lockResult == TRequestFileLock::busy
                                            ? "request file is locked by another run\n"
                                            : "cannot lock request file\n");
  logMessage(msg::ZEB0036);
}
