// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommandlocalcopy.h"

#include <cstdint>

#include "rado/jfile.h"
#include "rado/jinputstream.h"
#include "rado/joutputstream.h"
#include "rado/jpathrules.h"
#include "rado/platform_fd.h"
#include "rado/trace.h"

namespace {

const int blockSize = 2048;

}  // namespace

TCommandResult TCommandLocalCopy::doExecute() {
  Trace trace("TCommandLocalCopy::doExecute");
  TCommandResult result;
  const TCmdLine& args = getCmdLine();
  if (args.getArgCount() != 2) {
    trace.setLevel(Trace::levelError) << "invalid number of arguments\n";
    result.status = statusError;
    return result;
  }
  const String& source = args.getArg(0);
  const String& target = args.getArg(1);
  // On Windows "f.txt:ads" is a stream of f.txt, and other names with a ':'
  // are no file at all.
  for (const String* path : {&source, &target}) {
    if (!pathrules::hasStreamColon(*path, pathrules::hostRules())) continue;
    trace.setLevel(Trace::levelError) << "'" << *path
                                      << "' holds a ':' after the drive: no file of a folder is named so\n";
    result.status = statusFailure;
    return result;
  }
  File targetFile(target);
  // A device ("NUL", "com1.txt", /dev/null) takes the bytes and keeps no
  // file: the copy would seem done.
  if (pathrules::namesDevice(target, pathrules::hostRules()) ||
      (targetFile.exists() && !targetFile.isFile() && !targetFile.isDirectory())) {
    trace.setLevel(Trace::levelError) << "target '" << target << "' is no disk file\n";
    result.status = statusFailure;
    return result;
  }
  String parent = targetFile.getParent();
  // The folder may exist already; one that cannot be made fails the
  // target's creation below, with the reason.
  if (parent.length() > 0) (void)File(parent).mkdirs();
  trace << "Copying '" << source << "' to '" << target << "'\n";

  result.status = statusFailure;
  FileInputStream in{File(source)};
  if (!in.getFD().valid()) {
    trace.setLevel(Trace::levelError) << "cannot open source file '" << source
                                      << "': " << platform::lastErrorText().c_str() << "\n";
    return result;
  }
  // Creating the target empties it: a copy onto the source itself would
  // destroy the very data it is about to read. The open source is compared
  // with the target by file identity, so that another name of it (a hard
  // link, a symbolic link, "." or "..") is caught as well.
  if (platform::namesOpenFile(in.getFD().handle(), targetFile.getPath().toMultiByte())) {
    trace.setLevel(Trace::levelError) << "source and target are the same file '" << source << "'\n";
    return result;
  }
  FileOutputStream out(targetFile, false);
  if (!out.getFD().valid()) {
    trace.setLevel(Trace::levelError) << "cannot create target file '" << target
                                      << "': " << platform::lastErrorText().c_str() << "\n";
    return result;
  }
  uint8_t block[blockSize];
  for (;;) {
    int n = in.read(block, blockSize);
    if (n == 0) break;
    if (n < 0) {
      trace.setLevel(Trace::levelError)
          << "cannot read source file '" << source << "': " << platform::lastErrorText().c_str() << "\n";
      return result;
    }
    const platform::Result written = out.write(block, n);
    if (!written) {
      trace.setLevel(Trace::levelError)
          << "cannot write target file '" << target << "': " << written.text().c_str() << "\n";
      return result;
    }
  }
  result.returnCode = 0;
  result.status = statusSuccess;
  return result;
}
