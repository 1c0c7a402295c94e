// SPDX-License-Identifier: Apache-2.0
#ifndef ZEBSTAT_ZEBSTAT_H
#define ZEBSTAT_ZEBSTAT_H

// zebstat: what the request files of an installation are doing, for
// operators. It only reads: it never takes zeb's run lock, never renames or
// rewrites a file, and writes no trace or message log of its own.
//
//   zebstat [OPTION...] [FOLDER...]
//       one line per request file below KOVPATH/topology/*/requests, or in
//       the folders given, with its state: running (a run holds its lock),
//       waiting (for its agent), stuck (left by a run that died), ready,
//       failed; or, with --orphans, the data files nothing owns;
//   zebstat [--json] FILE
//       one file's requests and the message-log lines that name it;
//   zebstat --log-since HOURS
//       the [E] and [F] lines of the message log of the last HOURS;
//   zebstat --metrics [--output FILE]
//       the text exposition format for a node exporter's textfile collector;
//   zebstat --monitor [--warning HOURS] [--critical HOURS]
//       one line for a monitoring plug-in, with its exit status.
//
// Returns 0 when nothing needs an operator; 1 for a stuck file, a stale one
// (with --stale), a future-dated one, an error line (with --log-since) or an
// orphaned data file, and when standard output cannot
// be written; 2 for a usage error; 3 when something could not be read or
// nothing says where to look.
int zebstatMain(int argc, char** argv);

#endif
