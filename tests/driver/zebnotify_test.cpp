// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/zebnotify.h"
#include "driver/zebrunstate.h"
#include "rado/trace.h"
#include "support/tempdir.h"
#include "support/udpreceiver.h"

namespace {

// A stand-in for the GUI.
class Listener {
 public:
  int port() const { return socket_.port(); }
  // The datagrams that arrive within the wait, as byte strings.
  std::vector<std::string> receive(int waitMs) {
    std::vector<std::string> got;
    // The first read waits the full time the caller gives, and each later read waits only 100 ms,
    // so collection stops soon after the datagrams stop; the loop ends at the first empty result.
    for (std::string one = socket_.receive(waitMs); !one.empty(); one = socket_.receive(100)) {
      got.push_back(one);
    }
    return got;
  }

 private:
  UdpReceiver socket_;
};

class NotifyTest : public ::testing::Test {
 protected:
  // The log and trace of each test go to files in its own temporary folder, so log() sees only
  // that test's messages.
  void SetUp() override {
    Trace::setLogPath(String(dir_.file("zeblog.txt").c_str()));
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
  }
  // Clearing the GUI address here keeps one test's name and port from reaching the next.
  void TearDown() override {
    Trace::setLogPath(String(""));
    Trace::setTracePath(String(""));
    RunState::guiInetName = "";
    RunState::guiInetPort = 0;
  }
  std::string log() const { return TempDir::read(dir_.file("zeblog.txt")); }
  TempDir dir_;
};

TEST_F(NotifyTest, SendsOneFixedDatagram) {
  Listener gui;
  RunState::guiInetName = "127.0.0.1";
  RunState::guiInetPort = gui.port();
  notifyGui();
  std::vector<std::string> got = gui.receive(2000);
  ASSERT_EQ(got.size(), 1u);
  std::string expected;
  // The expected payload is 240 bytes cycling through A to Z: nine full alphabets (234 bytes) and
  // then A to F.
  for (int i = 0; i < 240; ++i) expected.push_back(static_cast<char>('A' + i % 26));
  EXPECT_EQ(got[0], expected);
  std::string message =
      "ZEB0015 [I] Sending notification packet to GUI at '127.0.0.1', port " + std::to_string(gui.port()) + "\r\n";
  EXPECT_NE(log().find(message), std::string::npos) << log();
}

TEST_F(NotifyTest, IncompleteAddressSendsNothing) {
  Listener gui;
  const struct {
    const char* name;
    int port;
  } cases[] = {{"127.0.0.1", 0}, {"", gui.port()}};
  for (const auto& c : cases) {
    RunState::guiInetName = c.name;
    RunState::guiInetPort = c.port;
    notifyGui();
  }
  EXPECT_TRUE(gui.receive(200).empty());
  const std::string message =
      "ZEB0003 [E] The GUI cannot be notified of a completed request because its address in the configuration "
      "file "
      "is incomplete\r\n";
  std::string l = log();
  size_t first = l.find(message);
  ASSERT_NE(first, std::string::npos);
  // Searching again past the first hit checks that the message appears twice, once for each
  // incomplete case.
  EXPECT_NE(l.find(message, first + 1), std::string::npos);
}

// A host in the reserved .invalid domain cannot resolve, so notifyGui must return and leave an
// error line in the trace.
TEST_F(NotifyTest, UnresolvableHostEndsNormally) {
  RunState::guiInetName = "no-such-host.invalid";
  RunState::guiInetPort = 7000;
  notifyGui();
  EXPECT_NE(TempDir::read(dir_.file("trace.txt")).find("[E] ::notifyGui()  cannot notify the GUI: "),
            std::string::npos);
}

}  // namespace
