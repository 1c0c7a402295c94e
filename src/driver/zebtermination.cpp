// SPDX-License-Identifier: Apache-2.0
#include "driver/zebtermination.h"

#include <algorithm>
#include <vector>

#include "driver/agentfamilies.h"
#include "driver/tcommandfactory.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jinteger.h"
#include "rado/jpathrules.h"
#include "rado/platform_env.h"
#include "rado/platform_error.h"
#include "rado/platform_fs.h"
#include "rado/platform_time.h"
#include "rado/platform_watch.h"
#include "rado/trace.h"
#include "requests/runstop.h"
#include "requests/trequestfilelock.h"
#include "requests/trequestfilename.h"
#include "requests/zebmessages.h"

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
  // The file system's comparison: "Kjob#SRV01#7#send" is the file a mask of
  // "srv01" finds on Windows.
  const pathrules::Rules rules = pathrules::hostRules();
  int resumeName = 0;
  while (n < nameLength) {
    if (m < maskLength && mask.charAt(m) == u'*') {
      while (m < maskLength && mask.charAt(m) == u'*') ++m;
      if (m == maskLength) return true;
      resumeMask = m;
      resumeName = n;
    } else if (m < maskLength &&
               (mask.charAt(m) == u'?' || pathrules::sameCharacter(mask.charAt(m), name.charAt(n), rules))) {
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

// How long a termination run waits before it looks again for a file that is
// not there yet: the pause doubles from the first to the last.
const int firstPauseMilliseconds = 50;
const int lastPauseMilliseconds = 1000;

// A name that becomes one folder below "topology" must stay one folder:
// arguments from outside must not lead the search anywhere else.
bool isSingleFolderName(const String& name) {
  if (name.length() == 0) return false;
  if (name == String(u".") || name == String(u"..")) return false;
  return name.indexOf(u'/') < 0 && name.indexOf(u'\\') < 0;
}

// Whether an entry that matches the mask may be the file the callback is
// for; a trace line says why another is passed over. A finished file
// ("ready", "failed") is passed over silently: agents' numbers start again,
// so many finished files may carry the callback's server and number.
bool isCandidate(Trace& trace, const File& directory, const String& name, std::vector<String>* traced) {
  // Told by the end of the name before anything else: a folder may hold
  // thousands of finished files, and each look goes through all of them.
  const char16_t separator[2] = {TRequestFileName::getSeparator(), 0};
  if (name.endsWith(String(separator).append(u"ready")) || name.endsWith(String(separator).append(u"failed")))
    return false;
  const TRequestFileName parsed(name);
  const String& phase = parsed.getPhase();
  if (phase == String(u"ready") || phase == String(u"failed")) return false;
  const char* why = nullptr;
  if (parsed.getFileName() != name) {
    // A hand-renamed file ("…#install#", doubled separators): the run must
    // open the name it found, and this one cannot be rebuilt from its fields.
    why = "does not read back as the same name";
  } else if (phase != String(u"parsing") && !isCommandName(phase)) {
    // A copy beside a waiting file ("… - Copy", "….bak").
    why = "does not end with a command's name";
  } else {
    // A link, a folder, or a name that can be listed but not examined.
    platform::FileStatus status{};
    const String path = File(directory, name).getPath();
    const char* narrow = path.toMultiByte();
    if (platform::isSymbolicLink(narrow) || !platform::statPath(narrow, &status) || !status.isRegular) {
      why = "is no regular file";
    }
  }
  if (why == nullptr) return true;
  if (std::find(traced->begin(), traced->end(), name) == traced->end()) {
    trace.setLevel(Trace::levelWarning) << "'" << name << "' " << why << ", passed over\n";
    traced->push_back(name);
  }
  return false;
}

// The entries of the directory that match the mask and may wait for the
// callback; *failure says why a directory that exists could not be read.
std::vector<String> waitingFiles(Trace& trace, const File& directory, const String& mask,
                                 std::vector<String>* traced, platform::Result* failure) {
  WildcardFilter filter(mask);
  const StringArray matching = directory.list(&filter, failure);
  std::vector<String> names;
  for (int i = 0; i < matching.length(); ++i) {
    if (isCandidate(trace, directory, matching[i], traced)) names.push_back(matching[i]);
  }
  return names;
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

  // Checked before an agent is asked for the topology name.
  const bool plainServer = TRequestFileName::isServerName(server);
  const AgentFamily& family = familyOfOriginator(originator);
  String topologyName = plainServer || !family.topologyAsksAgent ? family.topologyName(server) : String();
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
  int pause = firstPauseMilliseconds;
  std::vector<String> traced;
  // Made before the first look, so that no file that appears after it is
  // missed: a wait then ends as soon as the folder changes.
  platform::FolderWatch watch(searchable ? directory.toMultiByte() : nullptr);
  for (;;) {
    std::vector<String> names;
    platform::Result unread;
    if (searchable) names = waitingFiles(trace, File(directory), mask, &traced, &unread);
    // No rights, too many open files: waiting would not mend it, and the
    // operator must learn why no file was found.
    if (!unread.ok()) {
      trace.setLevel(Trace::levelFatal) << "cannot read the request folder: " << unread.text().c_str() << "\n";
      logMessage(msg::ZEB0051, directory.toMultiByte(), unread.text().c_str());
      logMessage(msg::ZEB0007, directory.toMultiByte());
      return -1;
    }

    if (names.size() > 1) {
      trace.setLevel(Trace::levelFatal) << "multiple files satisfy the search condition\n";
      logMessage(msg::ZEB0008, directory.toMultiByte());
      return -1;
    }
    if (names.size() == 1) {
      const TRequestFileLock::Result result =
          lock != nullptr ? lock->acquire(File(File(directory), names[0]), false, RunState::lockWaitSeconds)
                          : TRequestFileLock::locked;
      if (result == TRequestFileLock::locked) {
        requestFileName.parse(names[0]);
        return 0;
      }
      if (result != TRequestFileLock::gone) {
        reportLocked(trace, *lock, result);
        return -1;
      }
      trace << "request file '" << names[0] << "' was renamed by another run, searching again\n";
    }

    // The agent may call back before the submitting run has renamed the
    // file, or another run has just renamed it; a folder name that cannot
    // exist is not worth waiting for. Every new look waits a little longer,
    // so that a long wait costs next to nothing.
    // A stop changes nothing here: its line is the run's last word.
    if (runStopped()) return -1;
    const long long left = deadline - platform::monotonicMilliseconds();
    if (!searchable || left <= 0) {
      trace.setLevel(Trace::levelFatal) << "cannot find request file\n";
      logMessage(msg::ZEB0007, directory.toMultiByte());
      return -1;
    }
    if (!waitTraced) {
      trace << "no waiting request file yet, looking again for up to " << RunState::callbackWaitSeconds
            << " seconds\n";
      waitTraced = true;
    }
    watch.wait(static_cast<int>(left < pause ? left : pause));
    pause = pause * 2 > lastPauseMilliseconds ? lastPauseMilliseconds : pause * 2;
  }
}

void reportLocked(Trace& trace, const TRequestFileLock& lock, int lockResult) {
  // A wait that a stop request ended: ZEB0046 said so.
  if (runStopped()) return;
  if (lockResult == TRequestFileLock::busy) {
    trace.setLevel(Trace::levelFatal) << "request file is locked by another run\n";
    logMessage(msg::ZEB0036);
    return;
  }
  trace.setLevel(Trace::levelFatal) << "cannot lock request file: " << lock.failure().c_str() << "\n";
  logMessage(msg::ZEB0043, lock.failure().c_str());
}
