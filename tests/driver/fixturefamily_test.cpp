// SPDX-License-Identifier: Apache-2.0
// A family that only the tests know, registered from the test tree and run
// through a submission and the agent's callback by the program's own code:
// what docs/architecture.md's recipe promises a new family.
#include "driver/fixturefamily.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/testprograms.h"
#include "driver/agentfamilies.h"
#include "driver/requestfiles.h"
#include "driver/tcommandfactory.h"
#include "driver/zebenvironment.h"
#include "driver/zebexecute.h"
#include "driver/zebrunstate.h"
#include "rado/jarray.h"
#include "requests/trequestfilename.h"
#include "support/printers.h"
#include "support/tempdir.h"
#include "support/tracefiles.h"

using requestfiles::lines;
using requestfiles::request;

namespace {

class FixtureFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState::requestDirectory = String(dir.path().c_str());
    resetEnvironmentInitialization();
    registerFamilyCommandWords();
    // The family's tool setting, applied as a run applies zeb.ini's value.
    for (const FamilySetting* setting : familySettings()) {
      if (std::string(setting->key) == "FixtureTool") setting->apply(testProgramString("exitwith"));
    }
  }
  void TearDown() override { fixture::tool() = String(); }

  std::string fixtureRequest(const std::string& state, const std::string& word, const std::string& parameters,
                             const std::string& sequence = "0") const {
    return request('Q', 'N', state, word, parameters, sequence, 'F');
  }

  FamilyRegistration registration{fixture::family};
  TempDir dir;
  TraceFiles traceFiles;
};

TEST_F(FixtureFamilyTest, RunsThroughASubmissionAndTheCallback) {
  ASSERT_EQ(fixture::tool(), testProgramString("exitwith")) << "FixtureTool is among the families' settings";
  const std::string path = dir.write("job#none#0#parsing", lines({
                                                               fixtureRequest("null", "fsyn", "0"),
                                                               fixtureRequest("null", "fasy", "FSRV01 42"),
                                                               fixtureRequest("null", "fsyn", "3"),
                                                           }));
  TRequestFileName name(String(u"job"));

  EXPECT_EQ(outcomeWaiting, doExecute(name, 1, StringArray(), &getCommandFromRequest)) << traceFiles.trace();

  // The waiting file's name ends with the asynchronous command's name.
  EXPECT_EQ(String(u"job#FSRV01#42#fasync"), name.getFileName());
  EXPECT_TRUE(isCommandName(String(u"fasync")));
  EXPECT_EQ(lines({
                fixtureRequest("done", "fsyn", "0"),
                fixtureRequest("wait", "fasy", "FSRV01 42", "42"),
                fixtureRequest("null", "fsyn", "3"),
            }),
            TempDir::read(path));

  // The agent's callback: server, originator, number, ..., completion code 513.
  std::filesystem::rename(path, dir.file("job#FSRV01#42#fasync"));
  EXPECT_EQ(&familyOfOriginator(String(u"$fixture$")), &fixture::family);
  EXPECT_EQ(familyOfOriginator(String(u"$fixture$")).topologyName(String(u"FSRV01")), String(u"fixture_FSRV01"));
  StringArray arguments(8);
  const char16_t* words[] = {u"zeb", u"FSRV01", u"$fixture$", u"42", u"a", u"b", u"513", u"c"};
  for (int i = 0; i < 8; ++i) arguments[i] = String(words[i]);
  TRequestFileName waiting(String(u"job#FSRV01#42#fasync"));

  EXPECT_EQ(outcomeFailed, doExecute(waiting, 0, arguments, &getCommandFromRequest));

  // The synchronous command after it ran its tool, which ended with 3.
  EXPECT_EQ(lines({
                fixtureRequest("done", "fsyn", "0"),
                fixtureRequest("done", "fasy", "FSRV01 42", "42"),
                fixtureRequest("fail", "fsyn", "3"),
            }),
            TempDir::read(dir.file("job#FSRV01#42#fasync")));
}

// Without its registration the family's words are unknown words: the
// request reads as "null", which no family makes.
TEST(FixtureFamilyWordsTest, AreUnknownWhenTheFamilyIsNotRegistered) {
  registerFamilyCommandWords();
  EXPECT_EQ(TRequest::commandCode(String(u"fasy")), commandNull);
  {
    FamilyRegistration registration(fixture::family);
    EXPECT_EQ(TRequest::commandCode(String(u"fasy")), commandFamilyOwn + 1);
    EXPECT_EQ(TRequest::commandWord(commandFamilyOwn), String(u"fsyn"));
    EXPECT_TRUE(makesCommand(u'F', commandFamilyOwn));
    EXPECT_FALSE(makesCommand(u'V', commandFamilyOwn)) << "another family's letter";
  }
  EXPECT_EQ(TRequest::commandCode(String(u"fasy")), commandNull);
  EXPECT_FALSE(isCommandName(String(u"fasync")));
}

}  // namespace
