// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMPLATFORM_H
#define ZEB_SIM_COMMON_SIMPLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

// The operating-system calls of the agent simulators, one implementation per
// platform (posix/, win32/), so that the tools' own code is the same on both.
namespace sim::os {

// Names the process that ran a tool when that tool was started by another
// tool in its place (qdxrexec.exe runs qdx.exe and qdxproxy.exe): the ZEB
// run, not the remote-execution tool in between.
constexpr const char* callerVariable = "SIM_TOOL_CALLER";

// Readies standard output and error for the tools' answers, which are bytes:
// CR LF is written as it stands.
void prepareStandardStreams();

// The folder a state lives in when its variable is not set, and the suffix
// that keeps one user's default state apart from another's.
std::string temporaryFolder();
std::string userSuffix();

// The process that ran this tool: callerVariable when set, else the parent.
long callerProcess();

// What tells this life of process pid apart from a later process under the
// same number; empty when there is no such process.
std::string processStartTime(long pid);

// True while pid runs and, when startTime is not empty, is still the process
// that had that start time.
bool processAlive(long pid, const std::string& startTime);

void sleepMilliseconds(long milliseconds);

// Exclusive lock on the file (made when missing), held until unlockFile; -1
// when the file cannot be opened.
std::intptr_t lockFile(const std::string& path);
void unlockFile(std::intptr_t handle);

// Starts this program again with the arguments, fully detached: no standard
// stream, no handle or descriptor of this process, not in its session or
// process group, so that nobody waiting on this tool's output waits for it.
// The variable is set in its environment. Returns once it has started.
bool startDetached(const std::vector<std::string>& args, const std::string& variable, const std::string& value);

// Runs the program (found as the platform finds programs) with the
// arguments (args[0] the program) and exactly the given environment, and
// waits for it. outcome: "exit N" or "signal N"; error: why it did not start.
bool runAndWait(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& environment, std::string& outcome, std::string& error);

// Runs args[0] with the arguments for this tool, on its standard streams, so
// that the program's output and exit status become the tool's. A bare name is
// looked for beside this program first. False, with the reason, when the
// program could not be run; else status is what the tool ends with (on POSIX
// the program replaces the tool, and this returns only on failure).
bool runInPlace(const std::vector<std::string>& args, int& status, std::string& error);

// The current environment as "NAME=value" entries; setVariable changes it
// for this process and the programs it starts.
std::vector<std::string> environment();
void setVariable(const std::string& name, const std::string& value);

}  // namespace sim::os

#endif
