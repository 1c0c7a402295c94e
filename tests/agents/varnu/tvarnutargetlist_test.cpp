// SPDX-License-Identifier: Apache-2.0
#include "agents/varnu/tvarnutargetlist.h"

#include <gtest/gtest.h>

#include "agents/varnu/varnusim.h"

namespace {

// Names T1 to T<count>, in order.
StringArray targetNames(int count) {
  StringArray targets(count);
  for (int i = 0; i < count; ++i) targets[i] = String(("T" + std::to_string(i + 1)).c_str());
  return targets;
}

// The expected addgp argv: the group, then T<first> through T<last> inclusive.
Argv addgpCall(const std::string& group, int first, int last) {
  Argv call{"addgp", group};
  for (int i = first; i <= last; ++i) call.push_back("T" + std::to_string(i));
  return call;
}

using TargetListTest = VarnuSimTest;

// With up to sixteen targets, each gets its own " -w name" with a leading space, and the tool is
// never called.
TEST_F(TargetListTest, UpToSixteenTargetsAreListedOneByOne) {
  EXPECT_EQ(String(" -w T1 -w T2 -w T3 -w T4 -w T5 -w T6 -w T7 -w T8 -w T9 -w T10"),
            makeTargetList(targetNames(10)));
  String sixteen = makeTargetList(targetNames(16));
  EXPECT_TRUE(sixteen.startsWith(u" -w T1 -w T2 "));
  EXPECT_TRUE(sixteen.endsWith(u" -w T15 -w T16"));
  EXPECT_TRUE(calls().empty()) << "no group is made";
}

// Seventeen targets go into group zebgrp0 instead. It is filled by addgp calls of at most nine
// targets each: T1–T9, then T10–T17.
TEST_F(TargetListTest, SeventeenTargetsMakeAGroupInTwoCalls) {
  EXPECT_EQ(String(" -w zebgrp0"), makeTargetList(targetNames(17)));
  EXPECT_EQ((std::vector<Argv>{addgpCall("zebgrp0", 1, 9), addgpCall("zebgrp0", 10, 17)}), callsOf("addgp"));
}

TEST_F(TargetListTest, GroupCallsCarryTheCredentials) {
  config("user", "admin");
  config("password", "pw");
  TAgentVarnu::setUser(String("admin"));
  TAgentVarnu::setPassword(String("pw"));
  EXPECT_EQ(String(" -w zebgrp0"), makeTargetList(targetNames(20)));
  std::vector<Argv> expected = {addgpCall("zebgrp0", 1, 9), addgpCall("zebgrp0", 10, 18),
                                addgpCall("zebgrp0", 19, 20)};
  // Every addgp call ends with the credentials; twenty targets take three calls, 9+9+2.
  for (Argv& call : expected) call.insert(call.end(), {"-u", "admin", "-p", "pw"});
  EXPECT_EQ(expected, callsOf("addgp"));
}

TEST_F(TargetListTest, NameInUseMovesToTheNextNumber) {
  // Made by another run, so the agent refuses them.
  writeState("groups", "zebgrp0\t1\tX\nzebgrp1\t1\tY\n");
  // Each refused name costs one addgp call before trying the next number. So zebgrp0 and zebgrp1
  // fail, and zebgrp2 succeeds in two calls, four in all.
  EXPECT_EQ(String(" -w zebgrp2"), makeTargetList(targetNames(17)));
  std::vector<Argv> addgp = callsOf("addgp");
  ASSERT_EQ(4u, addgp.size());
  EXPECT_EQ("zebgrp0", addgp[0][1]);
  EXPECT_EQ("zebgrp1", addgp[1][1]);
  EXPECT_EQ(addgpCall("zebgrp2", 10, 17), addgp[3]);
}

TEST_F(TargetListTest, AllHundredNamesTaken) {
  std::string groups;
  // Marks zebgrp0 through zebgrp99 as taken. After 100 refused calls no group is made, and the
  // result is empty.
  for (int n = 0; n <= 99; ++n) groups += "zebgrp" + std::to_string(n) + "\t1\tX\n";
  writeState("groups", groups);
  EXPECT_EQ(String(), makeTargetList(targetNames(17)));
  std::vector<Argv> addgp = callsOf("addgp");
  ASSERT_EQ(100u, addgp.size());
  EXPECT_EQ("zebgrp99", addgp.back()[1]);
  EXPECT_TRUE(traced("[F]", "::makeTargetList", "too many errors, cannot create group"));
}

TEST_F(TargetListTest, NoTargets) {
  // An empty array returns an empty String and traces an error, without calling the tool.
  EXPECT_EQ(String(), makeTargetList(StringArray(0)));
  EXPECT_TRUE(traced("[E]", "::makeTargetList", "array of targets is empty"));
}

TEST_F(TargetListTest, AddGroupTakesAtMostNineTargetsFromTheFirstIndex) {
  StringArray targets = targetNames(12);
  // The index is 0-based: from 2, at most nine targets are added, T3 through T11. An index equal
  // to the size still calls addgp, with no targets, and returns 0. A tool that cannot start gives
  // -1.
  EXPECT_EQ(0, addGroup(String("g"), targets, 2));
  EXPECT_EQ(addgpCall("g", 3, 11), lastCall());
  EXPECT_EQ(0, addGroup(String("g"), targets, 12));
  EXPECT_EQ((Argv{"addgp", "g"}), lastCall()) << "an index beyond the last target adds none";
  useTool(missingTool());
  EXPECT_EQ(-1, addGroup(String("g"), targets, 0));
}

}  // namespace
