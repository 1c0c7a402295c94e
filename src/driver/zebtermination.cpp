#include "driver/zebtermination.h"

#include "agents/varnu/tagentvarnu.h"
#include "driver/trequestfilename.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "rado/jinteger.h"
#include "rado/platform_env.h"
#include "rado/trace.h"
#include "rado/zebmessages.h"

WildcardFilter::WildcardFilter(const String& mask) : mask_(mask) {}

bool WildcardFilter::accept(const File*, const String* name) {
  return name != nullptr && matches(mask_, *name);
}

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

// A name that becomes one folder below "topology" must stay one folder:
// arguments from outside must not lead the search anywhere else.
bool isSingleFolderName(const String& name) {
  if (name.length() == 0) return false;
  if (name == String(u".") || name == String(u"..")) return false;
  return name.indexOf(u'/') < 0 && name.indexOf(u'\\') < 0;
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

int findWaitingRequestFile(Trace& trace, const StringArray& arguments,
                           TRequestFileName& requestFileName) {
  if (arguments.length() < 8) {
    trace.setLevel(Trace::levelFatal) << "too few arguments\n";
    logMessage(msg::ZEB0009);
    return -1;
  }

  const String& server = arguments[1];
  const String& originator = arguments[2];
  const String& sequenceText = arguments[3];
  const int sequenceNumber = Integer::parseInt(sequenceText, 10);

  trace << "server: " << server << ", originator: " << originator << ", code: " << sequenceNumber
        << "\n";
  logMessage(msg::ZEB0019, server.toMultiByte(), originator.toMultiByte(), sequenceNumber);

  // Programs that the commands start learn the sequence number from NUMREQ;
  // an argument too long for it removes the variable instead.
  String assignment(u"NUMREQ=");
  if (sequenceText.length() <= 8) assignment.append(sequenceText);
  platform::putEnvironment(assignment.toMultiByte());

  String topologyName = topologyNameOf(server, originator);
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

  StringArray names;
  if (isSingleFolderName(server) && isSingleFolderName(topologyName)) {
    WildcardFilter filter(mask);
    names = File(directory).list(&filter);
  } else {
    trace.setLevel(Trace::levelError) << "server or topology name is not a folder name, not searching\n";
  }

  if (names.length() == 0) {
    trace.setLevel(Trace::levelFatal) << "cannot find request file\n";
    logMessage(msg::ZEB0007, directory.toMultiByte());
    return -1;
  }
  if (names.length() > 1) {
    trace.setLevel(Trace::levelFatal) << "multiple files satisfy the search condition\n";
    logMessage(msg::ZEB0008, directory.toMultiByte());
    return -1;
  }
  requestFileName.parse(names[0]);
  return 0;
}
