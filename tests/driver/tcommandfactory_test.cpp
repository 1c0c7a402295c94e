// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/tcommand.h"
#include "commands/tcommandlocalcopy.h"
#include "commands/tcommandlocaldelete.h"
#include "commands/tcommandlocalrun.h"
#include "driver/tcommandfactory.h"
#include "requests/trequest.h"
#include "support/printers.h"
#include "support/requestline.h"
#include "support/tracefiles.h"

namespace {

// Each agent letter in the list, including a lowercase letter and a digit, must give the same
// local command classes, so the three local words do not depend on the family letter.
TEST(CommandFactoryTest, LocalCommandsInBothFamilies) {
  for (const char* agent : {"K", "V", "X", "k", "1"}) {
    // The quoted parameter stays one argument: getArg(1) is "a b", not "a".
    std::unique_ptr<TCommand> run(getCommandFromRequest(request(agent, "lrun", "prog \"a b\"")));
    ASSERT_NE(run, nullptr) << agent;
    EXPECT_NE(dynamic_cast<TCommandLocalRun*>(run.get()), nullptr);
    EXPECT_EQ(run->getName(), String(u"lrun"));
    EXPECT_EQ(run->isAsynchronous(), 0);
    EXPECT_EQ(run->getCmdLine().getArg(1), String(u"a b"));

    std::unique_ptr<TCommand> del(getCommandFromRequest(request(agent, "ldel", "x")));
    EXPECT_NE(dynamic_cast<TCommandLocalDelete*>(del.get()), nullptr);
    EXPECT_EQ(del->getName(), String(u"ldel"));
    std::unique_ptr<TCommand> copy(getCommandFromRequest(request(agent, "lcpy", "x y")));
    EXPECT_NE(dynamic_cast<TCommandLocalCopy*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getName(), String(u"lcpy"));
  }
}

// Each case pairs a word with the command code that the warning names. The factory returns null,
// and the code is traced. "LRUN" is traced as 0, like "null", because the word match is
// case-sensitive.
TEST(CommandFactoryTest, CodesWithoutACommandAreTraced) {
  const struct {
    const char* agent;
    const char* word;
    int code;
  } cases[] = {
      {"K", "sndf", 5},  {"K", "del.", 6},  {"K", "delf", 7}, {"K", "dlcm", 11},
      {"V", "rrun", 15}, {"X", "rrun", 15}, {"V", "LRUN", 0}, {"K", "null", 0},
  };
  for (const auto& c : cases) {
    // One TraceFiles per case, scoped to the loop body, whose trace is searched for that case's
    // warning.
    TraceFiles files;
    EXPECT_EQ(getCommandFromRequest(request(c.agent, c.word, "p")), nullptr) << c.agent << c.word;
    std::string expected =
        "[W] ::getCommandFromRequest()  unable to match request action: " + std::to_string(c.code) + "\r\n";
    EXPECT_NE(files.trace().find(expected), std::string::npos) << files.trace();
  }
}

}  // namespace
