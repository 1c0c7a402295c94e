// SPDX-License-Identifier: Apache-2.0
#ifndef ZEBSTAT_ZEBSTAT_H
#define ZEBSTAT_ZEBSTAT_H

// zebstat: what the request files of an installation are doing, for
// operators. It only reads: it never takes zeb's run lock, never renames or
// rewrites a file, and writes no trace or message log of its own.
//
//   zebstat [--json] [--stale HOURS] [FOLDER...]
//       one line per request file below KOVPATH/topology/*/requests, or in
//       the folders given;
//   zebstat [--json] FILE
//       one file's requests and the message-log lines that name it.
//
// Returns 0 when it could look, whatever it found; 1 when a folder or file
// given cannot be read or nothing says where to look; 2 for a usage error.
int zebstatMain(int argc, char** argv);

#endif
