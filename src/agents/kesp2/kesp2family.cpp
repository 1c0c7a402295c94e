// SPDX-License-Identifier: Apache-2.0
#include "agents/kesp2/kesp2family.h"

#include "agents/kesp2/tagentkesp2.h"
#include "agents/kesp2/tcommandkesp2bld.h"
#include "agents/kesp2/tcommandkesp2exec.h"
#include "agents/kesp2/tcommandkesp2inst.h"
#include "agents/kesp2/tcommandkesp2ls.h"
#include "agents/kesp2/tcommandkesp2lscm.h"
#include "agents/kesp2/tcommandkesp2rrun.h"
#include "agents/kesp2/tcommandkesp2unimplemented.h"
#include "requests/trequest.h"

namespace {

// The Kesp2 agent has no "sndf", "del", "delf" or "dlcm"; the three
// transfers are one class, told apart by the command's name.
const FamilyCommand commands[] = {
    {commandLscm, "lscm", "lscm", false, &makeCommand<TCommandKesp2Lscm>},
    {commandLs, "ls..", "ls", false, &makeCommand<TCommandKesp2Ls>},
    {commandBld, "bld.", "build", false, &makeCommand<TCommandKesp2Bld>},
    {commandSend, "send", "send", true, &makeCommand<TCommandKesp2Transfer>},
    {commandRetr, "retr", "retrieve", true, &makeCommand<TCommandKesp2Transfer>},
    {commandInst, "inst", "install", true, &makeCommand<TCommandKesp2Inst>},
    {commandExec, "exec", "exec", true, &makeCommand<TCommandKesp2Exec>},
    {commandUcat, "ucat", "uncat", false, &makeCommand<TCommandKesp2Uncat>},
    {commandCat, "cat.", "cat", false, &makeCommand<TCommandKesp2Cat>},
    {commandRtrf, "rtrf", "retrievefile", true, &makeCommand<TCommandKesp2Transfer>},
    {commandRrun, "rrun", "rrun", false, &makeCommand<TCommandKesp2RRun>},
    {0, nullptr, nullptr, false, nullptr},
};

// The catalogue tool and the proxy run on the Kesp2 server, started there
// by the remote-execution program: only that one is started on this machine.
// The catalogue tool's name is kept, but every tool command names qdx.exe.
const FamilySetting settings[] = {
    {"Kesp2Name", [](const String& v) { TAgentKesp2::setToolName(v); }, false, nullptr,
     "no command uses it: the catalogue tool is always qdx.exe, which Kesp2Rexec runs on the Kesp2 server"},
    {"Kesp2Rexec", [](const String& v) { TAgentKesp2::setRexecProgram(v); }, true,
     [] { return TAgentKesp2::getRexecProgram(); }},
    {"Kesp2RexecParm", [](const String& v) { TAgentKesp2::setRexecParameters(v); }, false},
    {"Kesp2Proxy", [](const String& v) { TAgentKesp2::setProxyProgram(v); }, false},
    {nullptr, nullptr, false},
};

const FamilyCredential credentials[] = {
    {nullptr, nullptr, nullptr, nullptr, false, nullptr},
};

// The agent's folder on the Unix targets, which its tools are told.
const FamilyEnvironmentDefault environmentDefaults[] = {
    {"KESPBASE", "/usr/lpp/kespagent", "adding KESPBASE variable for Unix", "get KESPBASE yields",
     "cannot retrieve KESPBASE"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const char* const optionUsage[] = {nullptr};

const char* const environmentUsage[] = {
    "  KESPBASE        Kesp2 folder on Unix targets (default /usr/lpp/kespagent)",
    nullptr,
};

// The agent's servers are folders of their own under "topology".
String topologyName(const String& server) {
  String name(u"ksp2_");
  return name.append(server);
}

}  // namespace

const AgentFamily kesp2Family = {
    "Kesp2",          u"K",     u"$kesp2$",  &topologyName,       false,
    commands,         settings, credentials, environmentDefaults, optionUsage,
    environmentUsage,
};
