// SPDX-License-Identifier: Apache-2.0
#include "commands/tcommandlocalcopy.h"

#include <cstdint>

#include "rado/jfile.h"
#include "rado/jinputstream.h"
#include "rado/joutputstream.h"
#include "rado/jpathrules.h"
#include "rado/platform_env.h"
#include "rado/platform_fd.h"
#include "rado/platform_fs.h"
#include "rado/platform_sync.h"
#include "rado/trace.h"

namespace {

const int blockSize = 2048;

// Copies what is left of the source into the descriptor; the first failure
// of a read (traced here) or a write.
platform::Result copyBlocks(Trace& trace, FileInputStream& in, const String& source, int out) {
  uint8_t block[blockSize];
  for (;;) {
    const int n = in.read(block, blockSize);
    if (n == 0) return platform::Result();
    if (n < 0) {
      const platform::Result failed = platform::lastError();
      trace.setLevel(Trace::levelError)
          << "cannot read source file '" << source << "': " << failed.text().c_str() << "\n";
      return failed;
    }
    const platform::Result written = platform::writeFd(out, block, n);
    if (!written) return written;
  }
}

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
  // A copy onto the source itself is refused, as it always was: it would
  // only replace the file with itself, and on systems that empty a target
  // before writing it destroy the data it reads. The open source is compared
  // with the target by file identity, so that another name of it (a hard
  // link, a symbolic link, "." or "..") is caught as well.
  if (platform::namesOpenFile(in.getFD().handle(), targetFile.getPath().toMultiByte())) {
    trace.setLevel(Trace::levelError) << "source and target are the same file '" << source << "'\n";
    return result;
  }
  // The copy replaces a file, or takes a free name: a directory, a device
  // or a FIFO in the target's place is not replaced by a file.
  platform::FileStatus status{};
  if (platform::statPath(targetFile.getPath().toMultiByte(), &status) && !status.isRegular) {
    trace.setLevel(Trace::levelError) << "cannot create target file '" << target << "': it is no regular file\n";
    return result;
  }
  // The copy is written beside the target under a name of its own and
  // takes the target's name only when it is whole and on the disk: a copy
  // that fails (a full disk, a file-size limit) leaves no partial target,
  // and an existing target stays as it was.
  String temporary(targetFile.getPath());
  temporary.append(u".zebcopy-").append(String::valueOf(static_cast<int>(platform::currentProcessId())));
  const char* narrowTemporary = temporary.toMultiByte();
  // What a killed run of this process's number left.
  (void)platform::removeFile(narrowTemporary);
  const int out =
      platform::openFile(narrowTemporary, platform::openWrite | platform::openCreate | platform::openExclusive);
  if (out < 0) {
    trace.setLevel(Trace::levelError) << "cannot create target file '" << temporary
                                      << "': " << platform::lastErrorText().c_str() << "\n";
    return result;
  }
  platform::Result copied = copyBlocks(trace, in, source, out);
  if (copied) copied = platform::syncFd(out);
  // Closed before the rename, which Windows does not do to an open file; a
  // close that fails fails the copy as a failed write does.
  const platform::Result closed = platform::closeFd(out);
  if (copied) copied = closed;
  if (copied) copied = platform::renameReplacing(narrowTemporary, targetFile.getPath().toMultiByte());
  if (!copied) {
    trace.setLevel(Trace::levelError) << "cannot write target file '" << target << "': " << copied.text().c_str()
                                      << "\n";
    const platform::Result removed = platform::removeFile(temporary.toMultiByte());
    if (!removed) {
      trace.setLevel(Trace::levelError)
          << "cannot remove the partial copy '" << temporary << "': " << removed.text().c_str() << "\n";
    }
    return result;
  }
  result.returnCode = 0;
  result.status = statusSuccess;
  return result;
}
