// SPDX-License-Identifier: Apache-2.0
// kesp: a stand-in for the Varnu agent's command-line tool. It answers the
// sub-commands ZEB sends, keeps the agent's server, targets, catalogue,
// groups and request queue in a state directory, and calls the termination
// procedure when a queued request completes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/simcatalogue.h"
#include "common/simcomplete.h"
#include "common/simplatform.h"
#include "common/simqueue.h"
#include "common/simstate.h"
#include "common/simtext.h"

namespace {

// Exit statuses.
constexpr int exitFailed = 1;
// Returned for an unknown sub-command or option, a repeated or valueless option, a wrong argument
// count, a missing or malformed -m, and an inst with no target.
constexpr int exitUsage = 2;
// Returned by checkCredentials when a configured user or password is missing or does not match.
constexpr int exitCredentials = 3;

// Columns where the values of the answer lines start.
constexpr size_t valueColumn = 23;
// A narrower column, used only by the queue acknowledgement of the asynchronous sub-commands; the
// listings use valueColumn.
constexpr size_t requestColumn = 20;

// The "targets" default lists two rows of name, domain address and target address, which
// findTarget and doLstg read; "groups" starts empty and is rewritten by saveGroups.
sim::StateSetup stateSetup() {
  sim::StateSetup setup;
  setup.tool = "kesp";
  setup.envVar = "VARNU_SIM_STATE";
  setup.defaultDirName = "varnu-sim";
  setup.termprocEnvVar = "VARNU_SIM_TERMPROC";
  setup.credentialsEnvVar = "VARNU_SIM_CREDENTIALS";
  setup.defaults = {
      {"config",
       "# Varnu agent simulator\n"
       "# server: the agent server; target: this system's target name\n"
       "server=VSRV01\n"
       "target=ZEBHOST\n"
       "# when set, every call that takes them must carry them (-u / -p)\n"
       "user=\n"
       "password=\n"
       "# manual: simctl complete; auto: completed once the submitter has ended\n"
       "mode=manual\n"
       "auto_wait_seconds=3600\n"},
      {"targets",
       "# target name, domain address, target address\n"
       "VSRV01 vdom vsrv01\n"
       "ZEBHOST vdom zebhost\n"},
      {"catalogue", ""},
      {"groups", ""},
      {"termprocs", "# termination procedure name=program\n"},
      {"failcodes", "# object=completion code\n"},
      {"sequence", "1\n"},
  };
  return setup;
}

// takesValue makes the next word the option's value; repeats lets it appear more than once, with
// its values collected in order (in the table only inst's -w does).
struct Option {
  const char* name;
  bool takesValue;
  bool repeats;
};

// Whether a sub-command takes the user and password ("-u", "-p").
enum class Credentials {
  none,      // ZEB never sends them: refused (a termination run aside)
  optional,  // ZEB sends them on some calls: checked when given
  required   // ZEB always sends them: a configured user or password must come
};

// One row of the table: the options accepted besides -u, -p and -m, the allowed count of
// positional arguments, whether the call queues a request, and how credentials are treated.
struct SubCommand {
  const char* name;
  std::vector<Option> options;
  size_t minArgs;
  size_t maxArgs;
  bool asynchronous;
  Credentials credentials;
};

// The largest size_t, so a maxArgs of many puts no upper bound on the argument count.
const size_t many = static_cast<size_t>(-1);

// Built once on the first call; run picks the row whose name matches argv[1] exactly. Asynchronous
// rows also accept -m and are all handled by doAsynchronous, not by their names.
const std::vector<SubCommand>& subCommands() {
  using C = Credentials;
  static const std::vector<SubCommand> table = {
      {"svr", {}, 0, 0, false, C::none},
      {"lstg", {{"-l", false, false}}, 0, 1, false, C::optional},
      {"ls", {{"-w", true, false}}, 1, 1, false, C::required},
      {"lscm", {{"-w", true, false}}, 1, 1, false, C::required},
      {"bld", {}, 1, 1, false, C::required},
      {"delcm", {{"-w", true, false}}, 1, 1, false, C::required},
      {"uncat", {{"-d", false, false}, {"-f", false, false}}, 1, 1, false, C::required},
      {"cat", {}, 1, many, false, C::required},
      {"del", {{"-w", true, false}}, 1, 1, false, C::none},
      {"delf", {{"-w", true, false}}, 1, 1, false, C::none},
      {"addgp", {}, 1, 10, false, C::required},
      {"inst", {{"-i", false, false}, {"-f", false, false}, {"-w", true, true}}, 1, 1, true, C::required},
      {"send", {{"-w", true, false}, {"-o", false, false}}, 1, 2, true, C::required},
      {"sendf", {{"-o", false, false}}, 1, 4, true, C::required},
      {"rtrv", {{"-w", true, false}}, 1, 2, true, C::required},
      {"rtrvf", {{"-y", true, false}, {"-tx", false, false}}, 1, 2, true, C::required},
      // The program's own arguments travel inside "-a".
      {"exec", {{"-w", true, false}, {"-a", true, false}}, 1, 1, true, C::required},
  };
  // addgp allows 1 to 10 arguments: the group name and up to nine targets.
  return table;
}

// Everything for one run: the parsed words, handler output written with "\n" line ends (run
// translates them), and the failure status and message. It holds references to the state and the
// table row, which must outlive it.
struct Call {
  const sim::State& state;
  const SubCommand& sub;
  // A termination run of this agent: credentials from the environment too.
  bool lenient = false;
  std::vector<std::string> args;
  std::map<std::string, std::vector<std::string>> options;
  std::ostringstream out;
  std::string error;
  int status = 0;
  long autoSequence = 0;

  Call(const sim::State& s, const SubCommand& c) : state(s), sub(c) {}
  bool has(const std::string& name) const { return options.count(name) != 0; }
  // Gives the first value of an option, or an empty string when it is absent; for inst's repeated
  // -w, run reads options directly.
  std::string value(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second.front();
  }
  // Handlers return right after this; run prints the message to stderr and exits with the code.
  void fail(int code, const std::string& message) {
    status = code;
    error = message;
  }
};

// Splits the words after the sub-command into its options and arguments.
bool parseWords(Call& call, const std::vector<std::string>& words) {
  // A copy, so the shared table is never changed: -u and -p are added when the sub-command takes
  // credentials or the run is lenient, and -m for every asynchronous sub-command.
  std::vector<Option> known = call.sub.options;
  if (call.lenient || call.sub.credentials != Credentials::none) {
    known.push_back({"-u", true, false});
    known.push_back({"-p", true, false});
  }
  if (call.sub.asynchronous) known.push_back({"-m", true, false});
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Any word not starting with '-' is an argument, the empty word included; a lone "-" matches
    // no option and fails.
    if (word.empty() || word[0] != '-') {
      call.args.push_back(word);
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : known) {
      if (word == o.name) option = &o;
    }
    if (option == nullptr) {
      call.fail(exitUsage, "unknown option " + word + " for " + call.sub.name);
      return false;
    }
    // has() is checked before the value is stored, so a second non-repeating option fails; "inst
    // -w A -w B" stores options["-w"] = {A, B}.
    if (call.has(word) && !option->repeats) {
      call.fail(exitUsage, "option " + word + " given twice");
      return false;
    }
    if (option->takesValue) {
      if (i + 1 == words.size()) {
        call.fail(exitUsage, "option " + word + " needs a value");
        return false;
      }
      call.options[word].push_back(words[++i]);
    } else {
      // A flag is stored with an empty value so that has() sees it.
      call.options[word].push_back(std::string());
    }
  }
  // Counted after all words, so options and arguments may be interleaved; for example, "ls X Y"
  // fails because ls allows exactly one.
  if (call.args.size() < call.sub.minArgs || call.args.size() > call.sub.maxArgs) {
    call.fail(exitUsage, std::string("wrong number of arguments for ") + call.sub.name);
    return false;
  }
  // An asynchronous call needs "-m ORIGINATOR:PROCEDURE" with a non-empty procedure: "-m :P"
  // passes, while "-m H:" or a missing -m (empty value, no colon) fails.
  if (call.sub.asynchronous) {
    std::string m = call.value("-m");
    size_t colon = m.find(':');
    if (colon == std::string::npos || colon + 1 == m.size()) {
      call.fail(exitUsage, "missing or malformed -m target:procedure");
      return false;
    }
  }
  return true;
}

// A configured user or password must be given, and given right, as "-u" /
// "-p" to every sub-command that ZEB always sends them with; the others
// check only what they are given. A termination run of this agent
// (lenient) has them only in WYVUSER / WYVPASS, where ZEB's runs hand them
// to the tools they start, so there those count too.
bool checkCredentials(Call& call) {
  // Ties each credential's option to its environment variable and its "config" key.
  struct Check {
    const char* option;
    const char* variable;
    const char* key;
  };
  for (const Check& c : {Check{"-u", "WYVUSER", "user"}, Check{"-p", "WYVPASS", "password"}}) {
    std::string expected = call.state.config(c.key);
    // An empty config value turns off the check for that credential.
    if (expected.empty()) continue;
    std::string given;
    // The environment is consulted only in a lenient run.
    const char* variable = call.lenient ? std::getenv(c.variable) : nullptr;
    // A given option wins over the environment variable.
    if (call.has(c.option)) {
      given = call.value(c.option);
    } else if (variable != nullptr) {
      given = variable;
    } else {
      // For optional and none sub-commands a credential that was not given is accepted; only
      // required ones fail here.
      if (call.sub.credentials != Credentials::required) continue;
      call.fail(exitCredentials, std::string("authentication failed: no ") + c.key + " given");
      return false;
    }
    if (given != expected) {
      call.fail(exitCredentials, std::string("authentication failed: wrong ") + c.key);
      return false;
    }
  }
  return true;
}

struct TargetInfo {
  std::string name, domain, address;
};

// The first line whose first word equals the name wins; '#' lines are skipped, and missing domain
// or address fields are left empty.
bool findTarget(const sim::State& state, const std::string& name, TargetInfo& info) {
  for (const std::string& line : state.readLines("targets")) {
    std::vector<std::string> words = sim::splitWords(line);
    if (words.empty() || words[0][0] == '#' || words[0] != name) continue;
    info.name = words[0];
    info.domain = words.size() > 1 ? words[1] : std::string();
    info.address = words.size() > 2 ? words[2] : std::string();
    return true;
  }
  return false;
}

// Groups, file "groups": the group's name, the process that made it and its
// members, fields joined by tabs.
struct Group {
  std::string name;
  long owner = 0;
  std::vector<std::string> members;
};

// Blank and '#' lines are skipped. The owner is read from the second field when present, and the
// members are taken from the third field on, where the min keeps a one-field line from going past
// its end.
std::vector<Group> loadGroups(const sim::State& state) {
  std::vector<Group> groups;
  for (const std::string& line : state.readLines("groups")) {
    if (sim::trim(line).empty() || line[0] == '#') continue;
    std::vector<std::string> fields = sim::splitFields(line);
    Group group;
    group.name = fields[0];
    if (fields.size() > 1) sim::parseNumber(fields[1], group.owner);
    group.members.assign(fields.begin() + std::min<size_t>(2, fields.size()), fields.end());
    groups.push_back(group);
  }
  return groups;
}

// Each group becomes one line: its name, its owner's number and then its members.
void saveGroups(const sim::State& state, const std::vector<Group>& groups) {
  std::vector<std::string> lines;
  for (const Group& group : groups) {
    std::vector<std::string> fields{group.name, std::to_string(group.owner)};
    fields.insert(fields.end(), group.members.begin(), group.members.end());
    lines.push_back(sim::joinFields(fields));
  }
  state.writeLines("groups", lines);
}

// Targets named by "-w" options, groups replaced by their members.
std::vector<std::string> expandTargets(const sim::State& state, const std::vector<std::string>& names) {
  // Loaded once for all names.
  std::vector<Group> groups = loadGroups(state);
  std::vector<std::string> targets;
  for (const std::string& name : names) {
    bool isGroup = false;
    // There is no break, so when two groups share a name, the members of both are added.
    for (const Group& group : groups) {
      if (group.name == name) {
        targets.insert(targets.end(), group.members.begin(), group.members.end());
        isGroup = true;
      }
    }
    // A name that is not a group is passed on unchecked. Example: with G={A,B}, names {G,C} give
    // {A,B,C}, and duplicates are kept.
    if (!isGroup) targets.push_back(name);
  }
  return targets;
}

void doSvr(Call& call) {
  call.out << "Connected to server " << call.state.config("server") << ".\n";
  call.out << sim::column("Server status:", valueColumn) << "active\n";
}

// Without -l, any arguments are ignored and the first word of each non-comment line of "targets"
// is printed.
void doLstg(Call& call) {
  if (!call.has("-l")) {
    for (const std::string& line : call.state.readLines("targets")) {
      std::vector<std::string> words = sim::splitWords(line);
      if (!words.empty() && words[0][0] != '#') call.out << words[0] << "\n";
    }
    return;
  }
  std::string name = call.args.empty() ? call.state.config("target") : call.args[0];
  TargetInfo info;
  bool known = findTarget(call.state, name, info);
  // A named unknown target fails, but the configured default target is still printed without
  // addresses when it is not in "targets".
  if (!call.args.empty() && !known) {
    call.fail(exitFailed, "target " + name + " is not known");
    return;
  }
  // With no argument and an empty configured target, nothing is printed.
  if (name.empty()) return;
  call.out << sim::column("Target:", valueColumn) << name << "\n";
  if (known) {
    call.out << sim::column("Target address:", valueColumn) << info.address << "\n";
    call.out << sim::column("Domain address:", valueColumn) << info.domain << "\n";
  }
  call.out << sim::column("Status:", valueColumn) << "active\n";
}

// The listing of ls and lscm: the object and, for lscm, its status on the
// target (this system when no -w is given).
void doList(Call& call, bool withStatus) {
  sim::Catalogue catalogue(call.state);
  const std::string& object = call.args[0];
  if (!catalogue.has(object)) {
    call.fail(exitFailed, "object " + object + " is not in the catalogue");
    return;
  }
  // The -w target is not checked against "targets".
  std::string target = call.has("-w") ? call.value("-w") : call.state.config("target");
  call.out << sim::column("Object:", valueColumn) << object << "\n";
  call.out << sim::column("Global file name:", valueColumn) << object << "\n";
  call.out << sim::column("Type:", valueColumn) << "package\n";
  call.out << sim::column("Version:", valueColumn) << "1.0\n";
  call.out << sim::column("Target name:", valueColumn) << target << "\n";
  if (withStatus) {
    // An empty status means the object has no entry for that target, shown as "available".
    std::string status = catalogue.status(object, target);
    call.out << sim::column("Installation status:", valueColumn) << (status.empty() ? "available" : status)
             << "\n";
  }
}

void doBld(Call& call) {
  sim::Catalogue catalogue(call.state);
  // Read before add, which only changes the wording of the message.
  bool rebuilt = catalogue.has(call.args[0]);
  catalogue.add(call.args[0]);
  catalogue.save();
  call.out << "Object " << call.args[0] << (rebuilt ? " rebuilt" : " built and catalogued") << ".\n";
}

void doDelcm(Call& call) {
  sim::Catalogue catalogue(call.state);
  const std::string& object = call.args[0];
  // With -w only that target's status is cleared; without it the object leaves the catalogue
  // entirely.
  bool done = call.has("-w") ? catalogue.clearStatus(object, call.value("-w")) : catalogue.remove(object);
  if (!done) {
    call.fail(exitFailed, "no catalogue entry " + object + (call.has("-w") ? " for " + call.value("-w") : ""));
    return;
  }
  catalogue.save();
  call.out << "Catalogue entry " << object << " deleted.\n";
}

void doUncat(Call& call) {
  sim::Catalogue catalogue(call.state);
  if (!catalogue.remove(call.args[0])) {
    call.fail(exitFailed, "object " + call.args[0] + " is not in the catalogue");
    return;
  }
  catalogue.save();
  call.out << "Object " << call.args[0] << " uncatalogued.\n";
}

void doCat(Call& call) {
  sim::Catalogue catalogue(call.state);
  catalogue.add(call.args[0]);
  catalogue.save();
  call.out << "Object " << call.args[0] << " catalogued.\n";
}

void doDel(Call& call) {
  std::string target = call.has("-w") ? call.value("-w") : call.state.config("target");
  sim::Catalogue catalogue(call.state);
  // Fails when the object has no status to clear on that target.
  if (!catalogue.clearStatus(call.args[0], target)) {
    call.fail(exitFailed, "object " + call.args[0] + " is not on " + target);
    return;
  }
  catalogue.save();
  call.out << "Object " << call.args[0] << " deleted from " << target << ".\n";
}

// Only prints a confirmation and touches no file.
void doDelf(Call& call) {
  std::string target = call.has("-w") ? call.value("-w") : call.state.config("target");
  call.out << "File " << call.args[0] << " deleted on " << target << ".\n";
}

// A new group belongs to the process that ran the tool (the ZEB run), which
// may go on filling it; for anyone else an existing name is taken.
void doAddgp(Call& call) {
  std::vector<Group> groups = loadGroups(call.state);
  long caller = sim::os::callerProcess();
  Group* group = nullptr;
  for (Group& g : groups) {
    if (g.name == call.args[0]) group = &g;
  }
  // Example: run 100 makes G with A, and a later call from run 100 adds B so G={A,B}, while "addgp
  // G C" from run 200 fails.
  if (group != nullptr && group->owner != caller) {
    call.fail(exitFailed, "group " + call.args[0] + " already exists");
    return;
  }
  if (group == nullptr) {
    groups.push_back(Group{call.args[0], caller, {}});
    // The pointer is taken after push_back, because push_back may reallocate the vector.
    group = &groups.back();
  }
  group->members.insert(group->members.end(), call.args.begin() + 1, call.args.end());
  saveGroups(call.state, groups);
  // The count excludes the group name: "addgp G A B" reports 2.
  call.out << "Group " << call.args[0] << ": " << (call.args.size() - 1) << " target(s) added.\n";
}

void doAsynchronous(Call& call, char** argv, int argc) {
  std::string m = call.value("-m");
  // parseWords has already made sure the colon exists and is not last.
  size_t colon = m.find(':');
  sim::Request request;
  request.operation = call.sub.name;
  request.object = call.args[0];
  request.server = call.state.config("server");
  // "-m H:P" gives originator H and procedure P; "-m :P" falls back to the server as originator.
  request.originator = colon > 0 ? m.substr(0, colon) : request.server;
  request.termproc = m.substr(colon + 1);
  request.submitter = sim::os::callerProcess();
  if (request.operation == "inst") {
    // operator[] yields an empty list when no -w was given, which then fails below.
    request.targets = expandTargets(call.state, call.options["-w"]);
    if (request.targets.empty()) {
      call.fail(exitUsage, "inst needs at least one -w target");
      return;
    }
  } else if (request.operation == "send" && call.args.size() > 1) {
    // For send, the optional second argument is the target; other operations queue no target here.
    request.targets.push_back(call.args[1]);
  }
  if (call.has("-y")) {
    std::error_code ec;
    // Resolved against the current directory at queue time.
    request.localFile = std::filesystem::absolute(call.value("-y"), ec).string();
  }
  // The whole command line from the sub-command name on is kept; argv[0] is left out.
  for (int i = 1; i < argc; ++i) request.arguments.push_back(argv[i]);
  long sequence = sim::queueRequest(call.state, request);
  call.out << "Request queued.\n";
  call.out << sim::column("Server:", requestColumn) << request.server << "\n";
  call.out << sim::column("Sequence number:", requestColumn) << sequence << "\n";
  // Recorded only in automatic mode; run starts the completion after the lock is released.
  if (sim::automaticMode(call.state)) call.autoSequence = sequence;
}

// An inst or send of an uncatalogued object gives codeUnknownObject; every other request, such as
// rtrv or exec, gives codeSuccess.
int outcome(const sim::State& state, const sim::Request& request) {
  if (request.operation == "inst" || request.operation == "send") {
    if (!sim::Catalogue(state).has(request.object)) return sim::codeUnknownObject;
  }
  return sim::codeSuccess;
}

void applySuccess(const sim::State& state, const sim::Request& request) {
  if (request.operation == "inst" || request.operation == "send") {
    sim::Catalogue catalogue(state);
    for (const std::string& target : request.targets) {
      // A send never lowers a status: X installed on A stays installed after a send to A, while on
      // B it becomes sent.
      if (request.operation == "inst" || catalogue.status(request.object, target) != "installed") {
        catalogue.setStatus(request.object, target, request.operation == "inst" ? "installed" : "sent");
      }
    }
    // Saved once, after all targets have been set.
    catalogue.save();
  } else if (request.operation == "rtrvf" && !request.localFile.empty()) {
    // The retrieved file: a copy of a local file of that name, else a note.
    std::error_code ec;
    if (std::filesystem::is_regular_file(request.object, ec)) {
      std::filesystem::copy_file(request.object, request.localFile,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    } else {
      std::ofstream(request.localFile, std::ios::binary | std::ios::trunc)
          << "retrieved " << request.object << "\n";
    }
  }
}

// simctl goes to runControl before the lock is taken. Any other call, under the lock, is logged,
// found in the table, parsed, checked for credentials, and answered either by a canned reply or by
// its handler. The output is printed only after the lock is released.
int run(int argc, char** argv) {
  sim::State state(stateSetup());
  if (!sim::openState(state, argc, argv)) return exitFailed;
  sim::Agent agent{outcome, applySuccess};
  if (argc >= 2 && std::string(argv[1]) == "simctl") {
    return sim::runControl(state, agent, std::vector<std::string>(argv + 2, argv + argc));
  }

  const SubCommand* sub = nullptr;
  int status = 0;
  std::string output;
  long autoSequence = 0;
  {
    // The lock covers logging and every read and write of the state; the output is printed after
    // it is released.
    sim::State::Lock lock(state);
    state.logCall(argc, argv);
    if (argc < 2) {
      std::cerr << "kesp: usage: kesp SUB-COMMAND [ARGUMENTS] [OPTIONS] [-u USER] [-p PASSWORD]\n";
      return exitUsage;
    }
    for (const SubCommand& s : subCommands()) {
      if (argv[1] == std::string(s.name)) sub = &s;
    }
    if (sub == nullptr) {
      std::cerr << "kesp: unknown sub-command " << argv[1] << "\n";
      return exitUsage;
    }
    Call call(state, *sub);
    call.lenient = sim::lenientCredentials(state);
    // The && means credentials are checked only after a successful parse, which is where -u and -p
    // are read.
    if (parseWords(call, std::vector<std::string>(argv + 2, argv + argc)) && checkCredentials(call)) {
      int code = 0;
      // A canned reply is printed verbatim, without line-end translation, and its code becomes the
      // status; nothing is queued, so no auto-completion starts.
      if (state.cannedReply(sub->name, output, code)) {
        status = code;
      } else {
        std::string name = sub->name;
        // Asynchronous sub-commands are taken first; the name chain is reached only by synchronous
        // ones.
        if (sub->asynchronous) doAsynchronous(call, argv, argc);
        else if (name == "svr") doSvr(call);
        else if (name == "lstg") doLstg(call);
        else if (name == "ls") doList(call, false);
        else if (name == "lscm") doList(call, true);
        else if (name == "bld") doBld(call);
        else if (name == "delcm") doDelcm(call);
        else if (name == "uncat") doUncat(call);
        else if (name == "cat") doCat(call);
        else if (name == "del") doDel(call);
        else if (name == "delf") doDelf(call);
        else if (name == "addgp") doAddgp(call);
        // The agent's tool ends its lines with CR LF, where both builds of
        // ZEB split its output; "line_end=lf" makes it write LF alone, as a
        // Linux tool does, which only the Linux build splits there.
        const std::string lineEnd = state.lineEnd();
        // Each "\n" from a handler becomes lineEnd: "a\nb\n" with CR LF gives "a\r\nb\r\n".
        for (char c : call.out.str()) {
          if (c == '\n') {
            output += lineEnd;
          } else {
            output += c;
          }
        }
        status = call.status;
        autoSequence = call.autoSequence;
      }
    } else {
      // A failed parse or credential check prints no output and exits with the status it recorded.
      status = call.status;
    }
    // Parse, credential and handler failures all reach stderr here, while the lock is still held.
    if (!call.error.empty()) std::cerr << "kesp: " << call.error << "\n";
  }
  std::cout << output;
  std::cout.flush();
  // Output is flushed first, and auto-completion starts only for a successful queued request.
  if (autoSequence != 0 && status == 0) sim::startAutoCompletion(state, autoSequence);
  return status;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
