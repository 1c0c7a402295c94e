// SPDX-License-Identifier: Apache-2.0
#include "driver/zebmain.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "driver/agentfamilies.h"
#include "driver/tcommandfactory.h"
#include "driver/zebcheck.h"
#include "driver/zebenvironment.h"
#include "driver/zebexecute.h"
#include "driver/zebnotify.h"
#include "driver/zeboptions.h"
#include "driver/zebrunstate.h"
#include "driver/zebsettings.h"
#include "driver/zebtermination.h"
#include "prep/tprofile.h"
#include "prep/zebexpand.h"
#include "rado/jarray.h"
#include "rado/jfile.h"
#include "rado/jpathrules.h"
#include "rado/jprintwriter.h"
#include "rado/platform_error.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/platform_sync.h"
#include "rado/trace.h"
#include "rado/tracefiles.h"
#include "requests/trequest.h"
#include "requests/trequestfile.h"
#include "requests/trequestfilelock.h"
#include "requests/trequestfilename.h"
#include "requests/zebmessages.h"
#include "zebversion.h"

namespace {

// The whole command line at level 0; the value after "/P" is a password and
// shows as asterisks.
void echoArguments(Trace& trace, const StringArray& arguments) {
  trace.setLevel(Trace::levelVerbose) << "argc = " << arguments.length() << "\n";
  for (int i = 0; i < arguments.length(); ++i) {
    trace.setLevel(Trace::levelVerbose) << "argv #" << i << " = '";
    if (i > 0 && arguments[i - 1] == String(u"/P")) {
      trace << "********";
    } else {
      trace << arguments[i];
    }
    trace << "'\n";
  }
}

void removeDataFile(Trace& trace, const File& dataFile);

// A request file of the base that waits for its agent: its path, or an
// empty String. Files of one base share the data file (credentials
// included), so a second submission under that name would hand its own
// credentials to the waiting one's callbacks, and the first file to finish
// would remove the data file the other still needs. Bases are compared as
// the file system compares the data files' names: on Windows "VJOB" and
// "Vjob." are the data file of "Vjob".
String unfinishedFileOf(const String& directory, const String& base) {
  const StringArray names = File(directory).list();
  for (int i = 0; i < names.length(); ++i) {
    const TRequestFileName name(names[i]);
    const bool sameBase = pathrules::sameName(name.getBase(), base, pathrules::hostRules());
    if (!sameBase || name.getFileName() != names[i] || !isCommandName(name.getPhase())) continue;
    const File file(File(directory), names[i]);
    if (file.isFile()) return file.getPath();
  }
  return String();
}

bool refuseUnfinished(Trace& trace, const String& directory, const String& base) {
  const String unfinished = unfinishedFileOf(directory, base);
  if (unfinished.length() == 0) return false;
  trace.setLevel(Trace::levelFatal) << "the request file '" << unfinished
                                    << "' of the same name has not finished\n";
  logMessage(msg::ZEB0041, unfinished.toMultiByte());
  return true;
}

// Whether a request file records that any of its requests started: a state
// other than "null" on any request line.
bool recordsARun(const File& file) {
  TRequestFile requests(file, RunState::lockWaitSeconds);
  TRequest request;
  while (!requests.isAtEnd() && !requests.hasFailed()) {
    if (requests.readRequest(request) && request.getState() != stateNull) return true;
    requests.nextRequest();
  }
  return false;
}

// The locked file under the expanded name existed already: a run was killed
// while it ran it. When that run got as far as running a request, the file
// is the only record of what ran, and is kept under the name of a failed
// file for the operator; a file whose requests are all "null" was killed
// during its expansion and is simply written again. Returns false when the
// submission must stop.
bool keepLeftover(Trace& trace, const TRequestFileName& requestFileName, TRequestFileLock& lock) {
  const File leftover(File(RunState::requestDirectory), requestFileName.getFileName());
  if (!recordsARun(leftover)) return true;
  TRequestFileName keptName(requestFileName);
  keptName.setPhase(String(u"failed"));
  const File kept(File(RunState::requestDirectory), keptName.getFileName());
  // renameTo moves the File it is called on to the new name.
  File moving(leftover);
  const platform::Result moved = retryWhileHeld(RunState::lockWaitSeconds, [&] { return moving.renameTo(kept); });
  if (!moved) {
    trace.setLevel(Trace::levelFatal) << "cannot keep the unfinished request file '" << leftover.getPath()
                                      << "' as '" << keptName.getFileName() << "': " << moved.text().c_str()
                                      << "\n";
    logMessage(msg::ZEB0041, leftover.getPath().toMultiByte());
    return false;
  }
  trace.setLevel(Trace::levelWarning) << "the unfinished request file '" << leftover.getPath() << "' was kept as '"
                                      << keptName.getFileName() << "'\n";
  logMessage(msg::ZEB0045, leftover.getPath().toMultiByte(), keptName.getFileName().toMultiByte());
  const TRequestFileLock::Result locked = lock.acquire(leftover, true, RunState::lockWaitSeconds);
  if (locked != TRequestFileLock::locked) {
    reportLocked(trace, lock, locked);
    return false;
  }
  return true;
}

// A data file that no waiting request file of its base owns (refuseUnfinished
// saw none) was left by a finished one whose removal failed. Credentials
// that this submission brings replace its own: they would otherwise stay,
// since entries already there are kept.
void replaceLeftoverCredentials(Trace& trace, const File& dataFile) {
  if (!dataFile.isFile()) return;
  TProfile profile(dataFile, TProfile::accessOwnerOnly);
  bool removed = false;
  for (const FamilyCredential* c : familyCredentials()) {
    if (readVariable(c->variable) == nullptr || !profile.hasKey("env", c->variable)) continue;
    removed |= profile.removeKey("env", c->variable) >= 0;
  }
  if (!removed) return;
  trace.setLevel(Trace::levelWarning) << "the request data file '" << dataFile.getPath()
                                      << "' was left by a finished request file: its credentials are replaced\n";
  if (profile.save() < 0) {
    trace.setLevel(Trace::levelError) << "cannot save request data file '" << dataFile.getPath()
                                      << "': " << profile.saveFailure().text().c_str() << "\n";
  }
}

// A GUI file that could not be removed after its expansion (ZEB0052) stays
// where the GUI put it, and submitted again it would run every request a
// second time. Its record, temp/<base>#none#0#submitted beside the data
// file (no base holds the separator, so no data file is named so), keeps
// what the file was, its size and last write to the nanosecond, and the
// request file it became. A later submission of that base under its lock
// finds it: the same file again is not run, only removed; another file
// (the GUI wrote a new one) makes the record stale, and it goes.
File unremovedRecordOf(const TRequestFileName& requestFileName) {
  TRequestFileName recordName(requestFileName);
  recordName.setServerName(String(u"none"));
  recordName.setSequenceNumber(0);
  recordName.setPhase(String(u"submitted"));
  return File(File(File(RunState::requestDirectory), u"temp"), recordName.getFileName());
}

std::string identityOf(const File& file) {
  return std::to_string(file.length()) + "/" + std::to_string(file.lastWriteNanoseconds());
}

void recordUnremoved(Trace& trace, const File& submittedFile, const TRequestFileName& requestFileName) {
  const File record = unremovedRecordOf(requestFileName);
  TProfile profile(record);
  (void)profile.setString("gui", "identity", identityOf(submittedFile).c_str());
  (void)profile.setString("gui", "expanded", requestFileName.getFileName().toMultiByte());
  if (profile.save() < 0) {
    trace.setLevel(Trace::levelError) << "cannot save the record '" << record.getPath()
                                      << "': " << profile.saveFailure().text().c_str() << "\n";
  }
}

// True when the GUI file is one that ran already: it is not run again.
bool refuseRunAgain(Trace& trace, const File& submittedFile, const TRequestFileName& requestFileName) {
  const File record = unremovedRecordOf(requestFileName);
  if (!record.isFile()) return false;
  const TProfile profile(record);
  const String expanded(profile.getString("gui", "expanded", ""));
  if (profile.getString("gui", "identity", "") != String(identityOf(submittedFile).c_str())) {
    trace.setLevel(Trace::levelWarning)
        << "the GUI request file '" << submittedFile.getPath() << "' is not the one that ran as '" << expanded
        << "': '" << record.getPath() << "' is removed\n";
    (void)record.deleteFile();  // stale: a record that stays only asks again next time
    return false;
  }
  trace.setLevel(Trace::levelFatal) << "the GUI request file '" << submittedFile.getPath() << "' ran already as '"
                                    << expanded << "': its requests are not run again\n";
  const platform::Result removed =
      retryWhileHeld(RunState::lockWaitSeconds, [&] { return submittedFile.deleteFile(); });
  if (removed) {
    (void)record.deleteFile();  // its file is gone: nothing left to guard
  } else {
    logMessage(msg::ZEB0052, submittedFile.getPath().toMultiByte(), removed.text().c_str());
  }
  logMessage(msg::ZEB0006);
  return true;
}

// Expands the file that the GUI submitted into the request file and removes
// the submitted one. Returns 0, or -1 when the submission is refused or the
// expansion failed.
int prepareSubmittedFile(Trace& trace, TRequestFileName& requestFileName, TRequestFileLock& lock) {
  const String& submitted = RunState::submittedRequestFile;
  trace << "called by GUI to process a new request file\n";
  logMessage(msg::ZEB0020, submitted.toMultiByte());

  const File submittedFile(submitted);
  RunState::requestDirectory = submittedFile.getParent();
  trace << "request path: " << RunState::requestDirectory << "\n";

  requestFileName.parse(submittedFile.getName());
  requestFileName.setPhase(String(u"parsing"));
  // Without a base the data file would be the folder "temp" itself.
  if (requestFileName.getBase().length() == 0) {
    trace.setLevel(Trace::levelFatal) << "the request file name '" << submittedFile.getName()
                                      << "' has no base name\n";
    logMessage(msg::ZEB0006);
    return -1;
  }
  // Windows drops a name's trailing dots and blanks: such a base would share
  // its data file with the base without them. No such file is made there.
  if (pathrules::endsWithDotOrBlank(requestFileName.getBase())) {
    trace.setLevel(Trace::levelFatal) << "the request file name '" << submittedFile.getName()
                                      << "' has a base name that ends with a dot or a blank\n";
    logMessage(msg::ZEB0006);
    return -1;
  }
  // "NUL" or "com1": its data file and expanded file would be a device.
  if (pathrules::namesDevice(requestFileName.getBase(), pathrules::hostRules())) {
    trace.setLevel(Trace::levelError) << "the request file name '" << submittedFile.getName()
                                      << "' has a base name that is a device's: no disk file\n";
    logMessage(msg::ZEB0006);
    return -1;
  }
  // On Windows a ":" after the drive names a stream of a file.
  if (pathrules::hasStreamColon(submitted, pathrules::hostRules())) {
    trace.setLevel(Trace::levelError) << "the request file name '" << submitted
                                      << "' holds a ':' after the drive: no file of a folder is named so\n";
    logMessage(msg::ZEB0006);
    return -1;
  }

  const String expandedName = requestFileName.getFileName();
  const File expanded(File(RunState::requestDirectory), expandedName);
  if (platform::isSymbolicLink(expanded.getPath().toMultiByte())) {
    trace.setLevel(Trace::levelError) << "'" << expanded.getPath()
                                      << "' is a symbolic link: a request file is never written through one\n";
    logMessage(msg::ZEB0006);
    return -1;
  }
  if (refuseUnfinished(trace, RunState::requestDirectory, requestFileName.getBase())) return -1;
  // The expanded file is locked before the expansion writes it, and before
  // the request's data file is touched: a termination run whose mask matches
  // its name, or a run still busy with an older file of that name, must not
  // see either half-written.
  const TRequestFileLock::Result locked = lock.acquire(expanded, true, RunState::lockWaitSeconds);
  if (locked != TRequestFileLock::locked) {
    reportLocked(trace, lock, locked);
    return -1;
  }
  // Asked again under the lock: the run that held it may have handed its
  // file to an agent meanwhile.
  if (refuseUnfinished(trace, RunState::requestDirectory, requestFileName.getBase())) {
    lock.deleteIfCreatedEmpty();
    return -1;
  }
  if (!lock.createdIt() && !keepLeftover(trace, requestFileName, lock)) return -1;
  if (refuseRunAgain(trace, submittedFile, requestFileName)) {
    lock.deleteIfCreatedEmpty();
    return -1;
  }

  const File dataFile(File(File(RunState::requestDirectory), u"temp"), requestFileName.getBase());
  const bool dataFileExisted = dataFile.exists();
  replaceLeftoverCredentials(trace, dataFile);
  const DataFileOutcome environment = initializeEnvironment(File(RunState::requestDirectory), requestFileName);
  // Without them in the data file every callback would call the agent with
  // no credentials: nothing runs, and the GUI's file stays to be submitted
  // again.
  if (!environment.saveFailure.ok()) {
    const std::string& reason = environment.saveFailure.text();
    trace.setLevel(Trace::levelFatal) << "the credentials cannot be kept for the termination runs, nothing runs\n";
    logMessage(msg::ZEB0048, environment.path.toMultiByte(), reason.c_str());
    // A failed save leaves the data file as it was, or none: whatever is
    // in its place (a link, a folder) is not this run's to remove.
    lock.deleteIfCreatedEmpty();
    return -1;
  }

  if (expandGuiRequest(submitted.chars(), RunState::ruleFile.chars(), RunState::requestDirectory.chars(),
                       expandedName.chars(), RunState::lockWaitSeconds) != 0) {
    trace.setLevel(Trace::levelFatal) << "error expanding request file\n";
    logMessage(msg::ZEB0006);
    lock.deleteIfCreatedEmpty();
    // The GUI submits its file again: a data file made for this submission
    // would only keep the password on the disk until then.
    if (!dataFileExisted) removeDataFile(trace, dataFile);
    return -1;
  }
  logMessage(msg::ZEB0032, submitted.toMultiByte(), expandedName.toMultiByte());
  // The request file holds every line of it now: the run goes on either way.
  const platform::Result removed =
      retryWhileHeld(RunState::lockWaitSeconds, [&] { return submittedFile.deleteFile(); });
  // Submitted again, it would run every request a second time: the GUI and
  // the operator are told it must not be.
  if (!removed) {
    trace.setLevel(Trace::levelError) << "cannot remove the GUI request file '" << submitted
                                      << "': " << removed.text().c_str() << "\n";
    logMessage(msg::ZEB0052, submitted.toMultiByte(), removed.text().c_str());
    recordUnremoved(trace, submittedFile, requestFileName);
  }
  return 0;
}

// Removes the request data file and what killed saves of it left. One that
// stays keeps the agent password on the disk: the operator is told, but the
// run's outcome stays.
void removeDataFile(Trace& trace, const File& dataFile) {
  // A virus scanner or an indexer may hold it for a moment, as it may the
  // request file.
  const platform::Result removed =
      retryWhileHeld(RunState::lockWaitSeconds, [&] { return dataFile.deleteFile(); });
  // Most runs never made one.
  if (!removed && dataFile.exists()) {
    trace.setLevel(Trace::levelError) << "cannot remove the request data file: " << removed.text().c_str() << "\n";
    logMessage(msg::ZEB0038, dataFile.getPath().toMultiByte(), removed.text().c_str());
  }
  for (const TProfile::Unremoved& left : TProfile::removeUnfinishedSaves(dataFile)) {
    trace.setLevel(Trace::levelError) << "cannot remove the request data file: " << left.reason.text().c_str()
                                      << "\n";
    logMessage(msg::ZEB0038, left.path.toMultiByte(), left.reason.text().c_str());
  }
}

// The text of "zeb --help": how to start the program and where it keeps
// its files. The agent families add their credential options and their
// variables.
std::string usageText() {
  std::string synopsis = "  zeb";
  std::string options;
  std::string environment;
  for (const FamilyCredential* c : familyCredentials()) {
    synopsis.append(" [").append(c->option).append(" ").append(c->placeholder).append("]");
  }
  for (const AgentFamily* family : agentFamilies()) {
    for (const char* const* line = family->optionUsage; *line != nullptr; ++line)
      options.append(*line).append("\n");
    for (const char* const* line = family->environmentUsage; *line != nullptr; ++line) {
      environment.append(*line).append("\n");
    }
  }
  return "Usage:\n"
         "  zeb                      notify the GUI that request files have changed\n" +
         synopsis +
         " [/SYNCH] /REQUEST file\n"
         "                           expand the GUI's request file into a request\n"
         "                           file in the same folder and run it\n"
         "  zeb server originator number - - code -\n"
         "                           termination procedure, started by an agent:\n"
         "                           complete the request file waiting for the\n"
         "                           agent's request and run the rest of it\n"
         "  zeb --check              check zeb.ini, the rule file and the request\n"
         "                           folders; change nothing\n"
         "  zeb --help | -h | /?     show this text\n"
         "  zeb --version | -V       show the version\n"
         "\n"
         "Options:\n"
         "  /REQUEST file   the request file written by the GUI\n" +
         options +
         "  /SYNCH          accepted and ignored\n"
         "  --verbose       first on the line: the run's message-log lines also go\n"
         "                  to standard error as they are written\n"
         "\n"
         "Environment:\n"
         "  KOVPATH         installation folder (required); settings in bin/zeb.ini\n" +
         environment +
         "  KOVTOOLS        tools folder (default KOVPATH/tools/win)\n"
         "\n"
         "Files:\n"
         "  manual          man zeb\n"
         "  message log     zeblog.txt, with the trace zebtrace1.txt and\n"
         "                  zebtrace2.txt, in the folder of the setting TracePath\n"
         "                  of zeb.ini (default KOVPATH/bin)\n";
}

// Exit statuses of the operator's options.
const int exitWriteFailed = 1;
const int exitUsage = 2;

bool isOneOf(const char* argument, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (std::strcmp(argument, word) == 0) return true;
  }
  return false;
}

void writeError(const std::string& text) {
  // Standard error is the last resort: there is nowhere to report its loss.
  (void)platform::writeFd(2, text.data(), static_cast<int>(text.size()));
}

void writeUsageAsError() { writeError(usageText()); }

// Writes the answer to standard output, its lines ended by CR LF as every
// line of standardOutput: a write that fails (a full disk, a closed pipe)
// is said on standard error and gives status 1.
int writeAnswer(const std::string& text, int status) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  const platform::Result written = platform::writeFd(1, out.data(), static_cast<int>(out.size()));
  if (written) return status;
  writeError("zeb: cannot write to standard output: " + written.text() + "\n");
  return exitWriteFailed;
}

}  // namespace

int answerOperatorOptions(int argc, char** argv, bool* verbose, int* first) {
  *verbose = false;
  int i = 1;
  while (i < argc && std::strcmp(argv[i], "--verbose") == 0) {
    *verbose = true;
    ++i;
  }
  *first = i;
  if (i >= argc) return -1;
  const char* option = argv[i];
  const bool alone = i + 1 == argc;
  const bool help = isOneOf(option, {"--help", "-h", "/?"});
  const bool version = isOneOf(option, {"--version", "-V"});
  const bool check = std::strcmp(option, "--check") == 0;
  if (!help && !version && !check) {
    if (std::strncmp(option, "--", 2) != 0) return -1;
    writeError(std::string("zeb: unknown option ") + option + "\n");
    writeUsageAsError();
    return exitUsage;
  }
  if (!alone) {
    writeError(std::string("zeb: ") + option + " takes no further arguments\n");
    writeUsageAsError();
    return exitUsage;
  }
  if (help) {
    return writeAnswer(usageText(), 0);
  }
  if (version) return writeAnswer(std::string("zeb ") + ZEB_VERSION + "\n", 0);
  std::string report;
  const int status = checkInstallation(&report);
  return writeAnswer(report, status);
}

int executeRequestFile(Trace& trace, TRequestFileName& requestFileName, int firstRun, const StringArray& arguments,
                       CommandFactory factory, TRequestFileLock* lock) {
  File requestFile(File(RunState::requestDirectory), requestFileName.getFileName());
  const String oldPath = requestFile.getPath();
  logMessage(msg::ZEB0018, oldPath.toMultiByte());
  trace << "request file name is '" << oldPath << "'\n";

  const int outcome = doExecute(requestFileName, firstRun, arguments, factory);
  switch (outcome) {
    case outcomeWaiting:
      trace << "waiting for asynchronous request\n";
      logMessage(msg::ZEB0010);
      // A plain line in the message log, without identifier.
      trace.setLevel(Trace::levelLog)
          << "execution temporarily suspended while waiting for asynchronous request to complete\n";
      break;
    case outcomeCompleted:
      trace << "request file successfully completed\n";
      logMessage(msg::ZEB0011);
      requestFileName.setPhase(String(u"ready"));
      break;
    case outcomeFailed:
    case outcomeAborted:
      trace << "request file execution failed\n";
      logMessage(msg::ZEB0012);
      requestFileName.setPhase(String(u"failed"));
      break;
    case outcomeBroken:
      // Said already; the file keeps its name, the data file stays and the
      // GUI is not told, as the file has not finished.
      trace.setLevel(Trace::levelFatal)
          << "request file execution stopped: the file could not be read or written\n";
      return -1;
    case outcomeRefused:
      // Reported by the loop; the file waits on under its name.
      return -1;
    default:
      trace.setLevel(Trace::levelFatal) << "unexpected state upon exit from main loop\n";
      logMessage(msg::ZEB0013);
      return -1;
  }

  const String newName = requestFileName.getFileName();
  trace << "file '" << oldPath << "' is being renamed to '" << newName << "'\n";
  const File renamed(File(RunState::requestDirectory), newName);
  // A program that holds the file open (a viewer, a virus scanner) is
  // waited for as another run's lock is; when it holds on, the run fails and
  // the file keeps its name.
  const platform::Result moved =
      retryWhileHeld(RunState::lockWaitSeconds, [&] { return requestFile.renameTo(renamed); });
  // Only now may another run have the file: under its new name, or under its
  // old one when the rename failed.
  if (lock != nullptr) lock->release();
  if (!moved) {
    // The file has not finished, nor does it wait under a name its agent's
    // callback can find: the run fails, the data file stays and the GUI is
    // not told.
    trace.setLevel(Trace::levelFatal) << "cannot rename the request file: " << moved.text().c_str() << "\n";
    logMessage(msg::ZEB0037, oldPath.toMultiByte(), renamed.getPath().toMultiByte(), moved.text().c_str());
    return -1;
  }
  logMessage(msg::ZEB0014, oldPath.toMultiByte(), newName.toMultiByte());
  // The new name on the disk before the GUI or the agent can act on it.
  const platform::Result synced = platform::syncDirectory(RunState::requestDirectory.toMultiByte());
  if (!synced) {
    trace.setLevel(Trace::levelError) << "cannot make the new name reach the disk: " << synced.text().c_str()
                                      << "\n";
  }

  if (outcome == outcomeCompleted || outcome == outcomeFailed || outcome == outcomeAborted) {
    // The data file holds the agent password and goes with the finished
    // file. A termination run that executed no further command never
    // published it, so then it is found by the request file's name.
    const char* published = readVariable("RQDATAFILE");
    const File dataFile = published != nullptr
                              ? File(published)
                              : File(File(File(RunState::requestDirectory), u"temp"), requestFileName.getBase());
    removeDataFile(trace, dataFile);
    notifyGui();
  }
  return outcome == outcomeAborted ? -1 : 0;
}

namespace {

int runZeb(int argc, char** argv) {
  // Before any request line is read, "zeb --check"'s included.
  registerFamilyCommandWords();
  // Answered before the settings, so that they work on any machine and leave
  // the message log alone. No agent calls the program with one argument.
  bool verbose = false;
  int first = 1;
  const int answered = answerOperatorOptions(argc, argv, &verbose, &first);
  if (answered >= 0) return answered;
  // The run goes on without the operator's "--verbose": what follows is the
  // command line of the GUI or the agent.
  std::vector<char*> rest{argv[0]};
  rest.insert(rest.end(), argv + first, argv + argc);
  argc = static_cast<int>(rest.size());
  argv = rest.data();
  Trace::setLogEcho(verbose);

  readSettings();
  selectLogFiles(RunState::tracePath);
  traceSettingProblems();
  Trace trace("::main");

  if (argc <= 1) {
    notifyGui();
    return 0;
  }

  StringArray arguments(argc);
  for (int i = 0; i < argc; ++i) arguments[i] = String(argv[i]);
  echoArguments(trace, arguments);

  if (parseCommandLine(arguments) != 0) {
    trace.setLevel(Trace::levelFatal) << "error in command line arguments\n";
    logMessage(msg::ZEB0004);
    return -1;
  }
  logMessage(msg::ZEB0005);

  TRequestFileName requestFileName(String(u"_"));
  // Held from before the run first touches its request file until the file
  // has its new name: one run at a time per request file.
  TRequestFileLock lock;
  if (RunState::guiSubmission) {
    if (prepareSubmittedFile(trace, requestFileName, lock) != 0) return -1;
  } else {
    trace << "called by agent as termination procedure\n";
    // An operator who wrote "/request": the call still goes its specified way.
    if (argv[1][0] == '/') writeError("did you mean /REQUEST?\n");
    if (findWaitingRequestFile(trace, arguments, requestFileName, &lock) != 0) return -1;
  }
  return executeRequestFile(trace, requestFileName, RunState::guiSubmission, arguments, &getCommandFromRequest,
                            &lock);
}

}  // namespace

int zebMain(int argc, char** argv) {
  try {
    return runZeb(argc, argv);
  } catch (const std::bad_alloc& e) {
    // Outside a request (a request's own is written into its file): the
    // file stays as the last write left it, and the run says why it ended.
    logMessage(msg::ZEB0050, e.what());
    return -1;
  }
}
