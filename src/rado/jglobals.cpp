// SPDX-License-Identifier: Apache-2.0
// The foundation's global objects. They live in this one unit so that they
// are built before main in a fixed order (and torn down at exit in the
// reverse one): the standard-output stream, the PrintWriter on it and the
// pointer to that, then the trace facility's two file names, and last the
// platform's socket service.
#include "rado/jfiledescriptor.h"
#include "rado/joutputstream.h"
#include "rado/jprintwriter.h"
#include "rado/jstring.h"
#include "rado/platform_socket.h"
#include "rado/trace.h"

namespace {

FileOutputStream standardOutputStream(FileDescriptor::out());
PrintWriter standardOutputWriter(&standardOutputStream, false);

}  // namespace

PrintWriter* standardOutput = &standardOutputWriter;

String Trace::tracePathName;
String Trace::logPathName;

namespace {

struct SocketStart {
  SocketStart() { platform::startSockets(); }
} socketStart;

}  // namespace
