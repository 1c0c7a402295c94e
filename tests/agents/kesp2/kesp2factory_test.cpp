// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agents/kesp2/tcommandkesp2bld.h"
#include "agents/kesp2/tcommandkesp2exec.h"
#include "agents/kesp2/tcommandkesp2inst.h"
#include "agents/kesp2/tcommandkesp2ls.h"
#include "agents/kesp2/tcommandkesp2lscm.h"
#include "agents/kesp2/tcommandkesp2rrun.h"
#include "agents/kesp2/tcommandkesp2unimplemented.h"
#include "driver/tcommandfactory.h"
#include "requests/trequest.h"
#include "support/printers.h"
#include "support/requestline.h"

namespace {

// True when the command is a Command or derives from it. A null command gives false, because
// dynamic_cast of a null pointer yields null.
template <class Command>
bool is(const TCommand* command) {
  return dynamic_cast<const Command*>(command) != nullptr;
}

// Letter "K" with each four-letter word must make a command of the listed class, with the listed
// name and asynchronous flag. The words send, retr and rtrf make one transfer class and differ
// only by name.
TEST(Kesp2FactoryTest, LetterKMakesTheKesp2Commands) {
  const struct {
    const char* word;
    bool (*isExpectedClass)(const TCommand*);
    const char* name;
    // The value isAsynchronous() must return: 1 for send, retrieve, install, exec and
    // retrievefile, 0 for the rest.
    int asynchronous;
  } cases[] = {
      {"lscm", &is<TCommandKesp2Lscm>, "lscm", 0},         {"ls..", &is<TCommandKesp2Ls>, "ls", 0},
      {"bld.", &is<TCommandKesp2Bld>, "build", 0},         {"send", &is<TCommandKesp2Transfer>, "send", 1},
      {"retr", &is<TCommandKesp2Transfer>, "retrieve", 1}, {"inst", &is<TCommandKesp2Inst>, "install", 1},
      {"exec", &is<TCommandKesp2Exec>, "exec", 1},         {"ucat", &is<TCommandKesp2Uncat>, "uncat", 0},
      {"cat.", &is<TCommandKesp2Cat>, "cat", 0},           {"rtrf", &is<TCommandKesp2Transfer>, "retrievefile", 1},
      {"rrun", &is<TCommandKesp2RRun>, "rrun", 0},
  };
  for (const auto& c : cases) {
    // The quoted parameter checks that the command line is split with quotes respected: argument 1
    // must come back as "two words", whole and without its quotes.
    std::unique_ptr<TCommand> command(getCommandFromRequest(request("K", c.word, "OBJ.A 'two words'")));
    // ASSERT_NE ends the test at once when no command is made, so the lines after it never
    // dereference null.
    ASSERT_NE(command, nullptr) << c.word;
    EXPECT_TRUE(c.isExpectedClass(command.get())) << c.word;
    EXPECT_EQ(command->getName(), String(c.name));
    EXPECT_EQ(command->isAsynchronous(), c.asynchronous) << c.word;
    EXPECT_EQ(command->getCmdLine().getArg(1), String("two words"));
  }
}

// The letter must match exactly: lower-case "k" and the letters of other agents make no Kesp2
// command. The result may be null, which is<> treats as no match.
TEST(Kesp2FactoryTest, OtherLettersDoNotMakeKesp2Commands) {
  for (const char* agent : {"V", "k", "X"}) {
    for (const char* word : {"lscm", "ls..", "inst", "send", "cat.", "rrun"}) {
      std::unique_ptr<TCommand> command(getCommandFromRequest(request(agent, word, "OBJ.A")));
      EXPECT_FALSE(is<TCommandKesp2Lscm>(command.get()) || is<TCommandKesp2Ls>(command.get()) ||
                   is<TCommandKesp2Inst>(command.get()) || is<TCommandKesp2Transfer>(command.get()) ||
                   is<TCommandKesp2Cat>(command.get()) || is<TCommandKesp2RRun>(command.get()))
          << agent << " " << word;
    }
  }
}

}  // namespace
