// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/varnufamily.h"

#include "agents/varnu/tagentvarnu.h"
#include "agents/varnu/tcommandvarnucatalogue.h"
#include "agents/varnu/tcommandvarnutransfer.h"
#include "requests/trequest.h"

namespace {

// The Varnu agent has no "rrun".
const FamilyCommand commands[] = {
    {commandLscm, "lscm", "lscm", false, &makeCommand<TCommandVarnuLscm>},
    {commandLs, "ls..", "ls", false, &makeCommand<TCommandVarnuLs>},
    {commandBld, "bld.", "build", false, &makeCommand<TCommandVarnuBld>},
    {commandSend, "send", "send", true, &makeCommand<TCommandVarnuSend>},
    {commandSndf, "sndf", "sndf", true, &makeCommand<TCommandVarnuSendF>},
    {commandDel, "del.", "del", false, &makeCommand<TCommandVarnuDel>},
    {commandDelf, "delf", "delf", false, &makeCommand<TCommandVarnuDelF>},
    {commandRetr, "retr", "retrieve", true, &makeCommand<TCommandVarnuRetr>},
    {commandInst, "inst", "install", true, &makeCommand<TCommandVarnuInst>},
    {commandExec, "exec", "exec", true, &makeCommand<TCommandVarnuExec>},
    {commandDlcm, "dlcm", "delcm", false, &makeCommand<TCommandVarnuDelCm>},
    {commandUcat, "ucat", "uncat", false, &makeCommand<TCommandVarnuUncat>},
    {commandCat, "cat.", "cat", false, &makeCommand<TCommandVarnuCat>},
    {commandRtrf, "rtrf", "retrievefile", true, &makeCommand<TCommandVarnuRetrFile>},
    {0, nullptr, nullptr, false, nullptr},
};

// Each setter stores its value in TAgentVarnu's class-wide state. Only "VarnuName" is flagged true
// and has a getter that reads the value back; "ZebTermProc" has neither. The all-null entry ends
// the table, as in the command table above.
const FamilySetting settings[] = {
    {"VarnuName", [](const String& v) { TAgentVarnu::setToolName(v); }, true,
     [] { return TAgentVarnu::getToolName(); }},
    {"ZebTermProc", [](const String& v) { TAgentVarnu::setTermProc(v); }, false},
    {nullptr, nullptr, false},
};

// Each option is paired with an environment variable and a setter into TAgentVarnu; these values
// become the "-u" and "-p" arguments that addCredentials appends. Only the password's flag is set.
const FamilyCredential credentials[] = {
    {"/U", "user", "WYVUSER", "user name", false, [](const String& v) { TAgentVarnu::setUser(v); }},
    {"/P", "password", "WYVPASS", "user password", true, [](const String& v) { TAgentVarnu::setPassword(v); }},
    {nullptr, nullptr, nullptr, nullptr, false, nullptr},
};

// Holds only the ending entry, so this family supplies no environment defaults.
const FamilyEnvironmentDefault environmentDefaults[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Null-terminated usage text; the second line continues the first.
const char* const optionUsage[] = {
    "  /U user         the Varnu agent's user; kept for the termination runs",
    "                  in the folder \"temp\" beside the request file",
    "  /P password     the Varnu agent's password, kept the same way",
    nullptr,
};

// These names must match the variables in the credentials table, or this text no longer describes
// them.
const char* const environmentUsage[] = {
    "  WYVUSER         agent user when /U is not given",
    "  WYVPASS         agent password when /P is not given",
    nullptr,
};

// The agent's tool knows which domain and address the server has.
String topologyName(const String& server) { return TAgentVarnu::getTopologyName(server.chars()); }

}  // namespace

// The tables are passed by their first element, and each ends at its null entry, so none of them
// needs a length. The topology callback is set; the two null slots after the name stay unset.
const AgentFamily varnuFamily = {
    "Varnu",          nullptr,  nullptr,     &topologyName,       true,
    commands,         settings, credentials, environmentDefaults, optionUsage,
    environmentUsage,
};
