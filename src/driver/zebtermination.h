#ifndef DRIVER_ZEBTERMINATION_H
#define DRIVER_ZEBTERMINATION_H

#include "rado/jfile.h"
#include "rado/jstring.h"

class StringArray;
class TRequestFileName;
class Trace;

// Accepts the directory entries whose whole name matches a mask in which "?"
// stands for exactly one character and "*" for any run of characters,
// including none. Every other character stands for itself, case included.
class WildcardFilter : public FilenameFilter {
 public:
  explicit WildcardFilter(const String& mask);

  // The directory is not looked at.
  bool accept(const File* directory, const String* name) override;

  static bool matches(const String& mask, const String& name);

 private:
  String mask_;
};

// The run started by an agent as its termination procedure: finds the one
// request file in the server's topology folder whose name carries the
// server and sequence number of the finished request, and loads its
// directory into RunState and its name into requestFileName. Returns 0 on
// success, -1 after a fatal trace line and message (too few arguments, no
// such file, more than one).
int findWaitingRequestFile(Trace& trace, const StringArray& arguments,
                           TRequestFileName& requestFileName);

#endif
