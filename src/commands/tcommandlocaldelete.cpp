// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommandlocaldelete.h"

#include "rado/jfile.h"
#include "rado/jpathrules.h"
#include "rado/platform_fs.h"
#include "rado/trace.h"

namespace {

// "ldel" succeeds whatever its deletions gave (a path no file can have is
// refused before anything is deleted); what was left and why shows in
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
  const pathrules::Rules rules = pathrules::hostRules();
  if (pathrules::hasStreamColon(args.getArg(0), rules)) {
    trace.setLevel(Trace::levelError) << "'" << args.getArg(0)
                                      << "' holds a ':' after the drive: no file of a folder is named so\n";
    result.status = statusFailure;
    return result;
  }
  // The root stays when ".." is applied: "C:\..\x" is "C:\x", not "x" in
  // the current folder.
  File target(pathrules::withDotsResolved(args.getArg(0), rules));
  // A device is no file to delete: "ldel NUL" must not reach the system, nor
  // "ldel /dev/null" remove a device node.
  if (pathrules::namesDevice(target.getPath(), rules) ||
      (target.exists() && !target.isFile() && !target.isDirectory() &&
       !platform::isSymbolicLink(target.getPath().toMultiByte()))) {
    trace.setLevel(Trace::levelError) << "'" << target.getPath() << "' is no disk file\n";
    result.status = statusFailure;
    return result;
  }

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
