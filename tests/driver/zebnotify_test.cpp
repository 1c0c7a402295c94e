#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "driver/zebnotify.h"
#include "driver/zebrunstate.h"
#include "rado/trace.h"
#include "support/tempdir.h"

namespace {

// A stand-in for the GUI: a UDP socket on 127.0.0.1 with a port of its own.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  // The datagrams that arrive within the wait, as byte strings.
  std::vector<std::string> receive(int waitMs) {
    std::vector<std::string> got;
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0) {
      char buffer[2048];
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) break;
      got.emplace_back(buffer, static_cast<size_t>(n));
      waitMs = 100;
    }
    return got;
  }

 private:
  int fd_;
  int port_;
};

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::setLogPath(String(dir_.file("zeblog.txt").c_str()));
    Trace::setTracePath(String(dir_.file("trace.txt").c_str()));
  }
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
  EXPECT_NE(l.find(message, first + 1), std::string::npos);
}

TEST_F(NotifyTest, UnresolvableHostEndsNormally) {
  RunState::guiInetName = "no-such-host.invalid";
  RunState::guiInetPort = 7000;
  notifyGui();
  EXPECT_NE(TempDir::read(dir_.file("trace.txt"))
                .find("[E] ::notifyGui()  cannot notify the GUI: cannot resolve host name"),
            std::string::npos);
}

}  // namespace
