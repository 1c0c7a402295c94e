// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommandlocaldelete.h"

#include <cstddef>
#include <vector>

#include "rado/jfile.h"
#include "rado/trace.h"

namespace {

bool isSeparator(char16_t c) { return c == File::separatorChar || c == u'/'; }

// The path with its "." and ".." components applied to the text, as the
// other platform resolves them before it looks at the disk: "D/sub/.." is D
// even while D/sub is being emptied. A path without such components stays
// as written.
String withDotsResolved(const String& path) {
  std::vector<String> parts;
  bool dots = false;
  int start = 0;
  for (int i = 0; i <= path.length(); ++i) {
    if (i < path.length() && !isSeparator(path.charAt(i))) continue;
    String part = path.substring(start, i - 1);
    start = i + 1;
    if (part == String(u".")) {
      dots = true;
    } else if (part == String(u"..")) {
      dots = true;
      if (!parts.empty() && parts.back() != String(u"..")) {
        parts.pop_back();
      } else if (path.length() == 0 || !isSeparator(path.charAt(0))) {
        parts.push_back(part);  // a relative path may climb above its start
      }
    } else if (part.length() > 0) {
      parts.push_back(part);
    }
  }
  if (!dots) return path;
  String resolved;
  if (path.length() > 0 && isSeparator(path.charAt(0))) resolved.append(File::separatorChar);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) resolved.append(File::separatorChar);
    resolved.append(parts[i]);
  }
  if (resolved.length() == 0) resolved.append(u'.');
  return resolved;
}

// "ldel" succeeds whatever its deletions gave; what was left and why shows in
// the trace.
void traceFailure(Trace& trace, const File& file, const platform::Result& deleted) {
  if (deleted) return;
  trace.setLevel(Trace::levelError) << "cannot delete '" << file.getPath() << "': " << deleted.text().c_str()
                                    << "\n";
}

}  // namespace

TCommandResult TCommandLocalDelete::doExecute() {
  Trace trace("TCommandLocalDelete::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  File target(withDotsResolved(args.getArg(0)));

  if (args.getArgCount() >= 2 && args.getQuotedArg(1) == String("force") && target.isDirectory()) {
    StringArray entries = target.list();
    for (int i = 0; i < entries.length(); ++i) {
      File entry(target, entries[i]);
      trace << "deleting sub-entry '" << entry.getPath() << "'\n";
      traceFailure(trace, entry, entry.deleteFile());
    }
  }
  trace << "deleting '" << target.getPath() << "'\n";
  traceFailure(trace, target, target.deleteFile());

  result.returnCode = 0;
  result.status = statusSuccess;
  return result;
}
