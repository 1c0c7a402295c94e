// SPDX-License-Identifier: Apache-2.0
#include "agentoutput.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "agents/varnu/tagentvarnu.h"
#include "commands/tcmdline.h"
#include "commands/tcommand.h"
#include "driver/tcommandfactory.h"
#include "fakeprocess.h"
#include "fuzzsupport.h"
#include "requests/trequest.h"

namespace fuzz {

namespace {

int exitCodeOf(char selector) {
  if (selector == '-') return -1;
  if (selector >= '0' && selector <= '9') return selector - '0';
  return static_cast<signed char>(selector);
}

bool isCommandWord(const std::string& word, const char* const* commandWords) {
  for (const char* const* w = commandWords; *w != nullptr; ++w) {
    if (word == *w) return true;
  }
  return false;
}

}  // namespace

void runAgentCommand(char16_t agent, const char* const* commandWords, const uint8_t* data, size_t size) {
  static bool prepared = false;
  if (!prepared) {
    quietDiagnostics();
    // Whatever a command does with local files happens in the scratch folder.
    FUZZ_CHECK(::chdir(scratchDirectory().c_str()) == 0);
    prepared = true;
  }
  std::vector<std::string> parts = pieces(bytes(data, size), '\x1e');
  const std::string& request = parts[0];
  std::string word = request.substr(0, 4);
  if (!isCommandWord(word, commandWords)) return;
  std::string parameters = request.size() > 5 ? request.substr(5) : std::string();
  if (parameters.find('\0') != std::string::npos || parameters.find('\n') != std::string::npos) return;

  std::vector<fakeprocess::Answer> answers;
  for (size_t i = 1; i < parts.size(); ++i) {
    answers.push_back(
        {parts[i].empty() ? 0 : exitCodeOf(parts[i][0]), parts[i].empty() ? std::string() : parts[i].substr(1)});
  }
  fakeprocess::setAnswers(answers);
  TAgentVarnu::forgetLearnedNames();

  if (word == "topo") {
    // The termination search's question: the topology of a server, built
    // from two lines of the tool's output.
    String topology =
        TAgentVarnu::getTopologyName(parameters.empty() ? nullptr : String(parameters.c_str()).chars());
    FUZZ_CHECK(fakeprocess::startCount() == 1);
    if (topology.length() > 0) FUZZ_CHECK(topology.indexOf(u'_') >= 0);
    return;
  }

  std::string line = std::string(1, static_cast<char>(agent)) + " N N null 0     " + word + " " + parameters;
  TRequest record;
  FUZZ_CHECK(record.assignLine(String(line.c_str())) == 1);
  TCommand* command = getCommandFromRequest(record);
  if (command == nullptr) return;
  TCommandResult result = command->doExecute();
  delete command;

  FUZZ_CHECK(result.status == statusError || result.status == statusSuccess || result.status == statusFailure ||
             result.status == statusOptimizedAway);
  FUZZ_CHECK(result.submitted == 0 || result.submitted == 1);
  // No tool could be started: nothing can have succeeded through one. A
  // Varnu delete is the exception: it never fails its request.
  int calls = fakeprocess::startCount();
  bool noneStarted = calls > 0 && calls <= static_cast<int>(answers.size());
  for (int i = 0; i < calls && noneStarted; ++i) noneStarted = answers[i].exitCode == -1;
  bool neverFails = agent == u'V' && (word == "del." || word == "delf");
  if (noneStarted && !neverFails) FUZZ_CHECK(result.status != statusSuccess);
  // The server is a piece of one output line (which ends at LF here, and at
  // CR LF on Windows; a NUL byte is no part of it).
  const String& server = result.serverName;
  if (server.length() > 0) {
    FUZZ_CHECK(result.status == statusSuccess && result.submitted == 1);
    std::string narrow(server.toMultiByte());
    FUZZ_CHECK(narrow.find('\n') == std::string::npos);
    bool found = false;
    for (size_t i = 1; i < parts.size() && !found; ++i) {
      std::string output = parts[i];
      output.erase(std::remove(output.begin(), output.end(), '\0'), output.end());
      found = output.find(narrow) != std::string::npos;
    }
    FUZZ_CHECK(found);
  }
  // A tool is started a few times for one command; a Varnu target list
  // that needs a group may try each of the 100 group names and then add its
  // targets nine at a time.
  TCmdLine arguments{String(parameters.c_str())};
  FUZZ_CHECK(fakeprocess::startCount() <= 110 + arguments.getArgCount());
}

}  // namespace fuzz
