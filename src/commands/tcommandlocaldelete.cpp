#include "commands/tcommandlocaldelete.h"

#include "rado/jfile.h"
#include "rado/trace.h"

TCommandResult TCommandLocalDelete::doExecute() {
  Trace trace("TCommandLocalDelete::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  File target(args.getArg(0));

  if (args.getArgCount() >= 2 && args.getQuotedArg(1) == String("force") && target.isDirectory()) {
    StringArray entries = target.list();
    for (int i = 0; i < entries.length(); ++i) {
      File entry(target, entries[i]);
      trace << "deleting sub-entry '" << entry.getPath() << "'\n";
      entry.deleteFile();
    }
  }
  trace << "deleting '" << target.getPath() << "'\n";
  target.deleteFile();

  result.returnCode = 0;
  result.status = statusSuccess;
  return result;
}
