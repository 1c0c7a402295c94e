// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rado/jarray.h"
#include "rado/jdatagrampacket.h"
#include "rado/jdatagramsocket.h"
#include "rado/jexception.h"
#include "rado/jinetaddress.h"
#include "rado/platform_socket.h"
#include "support/portable.h"
#include "support/printers.h"
#include "support/udpreceiver.h"

namespace {

// Copies socketAddressLength raw bytes of the socket address, so two addresses can be compared
// byte for byte.
std::vector<uint8_t> bytesOf(const InetAddress& a) {
  return std::vector<uint8_t>(a.socketAddress(), a.socketAddress() + a.socketAddressLength());
}

using Receiver = UdpReceiver;

// The default address is 16 bytes with family value 2, read through memcpy in host byte order. The
// port and address bytes are all zero, which prints as 0.0.0.0.
TEST(InetAddressTest, DefaultIsAnyAddressWithPortZero) {
  InetAddress a;
  uint16_t family;
  std::memcpy(&family, a.socketAddress(), 2);
  EXPECT_EQ(family, 2);
  EXPECT_EQ(a.socketAddressLength(), 16);
  EXPECT_EQ(std::vector<uint8_t>(a.socketAddress() + 2, a.socketAddress() + 16), std::vector<uint8_t>(14, 0));
  EXPECT_EQ(a.toString(), String(u"0.0.0.0"));
}

// setPort keeps only the low 16 bits, high byte first in bytes 2 and 3. 7000 is 0x1B58. 70000 is
// 0x11170, which leaves 0x11 0x70. -1 gives 0xFF 0xFF.
TEST(InetAddressTest, SetPortKeepsTheLow16BitsInNetworkOrder) {
  struct Case {
    int port;
    uint8_t high, low;
  };
  const Case cases[] = {{7000, 0x1B, 0x58}, {70000, 0x11, 0x70}, {0, 0, 0}, {-1, 0xFF, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    InetAddress a;
    a.setPort(c.port);
    EXPECT_EQ(a.socketAddress()[2], c.high);
    EXPECT_EQ(a.socketAddress()[3], c.low);
  }
}

// Bytes 4 to 7 of the raw address hold the four numbers in printing order. A copy holds the same
// bytes.
TEST(InetAddressTest, ToStringIsDottedDecimal) {
  uint8_t raw[16] = {};
  raw[4] = 10;
  raw[5] = 1;
  raw[6] = 2;
  raw[7] = 3;
  InetAddress a(raw);
  EXPECT_EQ(a.toString(), String(u"10.1.2.3"));
  InetAddress copy(a);
  EXPECT_EQ(bytesOf(copy), bytesOf(a));
}

// Both the name and the dotted form give a default address with only bytes 4 and 7 changed, to 127
// and 1, so the port bytes stay zero.
TEST(InetAddressTest, GetByNameFindsLoopback) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    InetAddress a = InetAddress::getByName(host);
    std::vector<uint8_t> expected = bytesOf(InetAddress());
    expected[4] = 127;
    expected[7] = 1;
    EXPECT_EQ(bytesOf(a), expected);
    EXPECT_EQ(a.toString(), String(u"127.0.0.1"));
  }
}

// Names that no resolver accepts fail without a query leaving the machine.
TEST(InetAddressTest, UnresolvableHostThrowsSocketException) {
  // A name of 300 characters joins the empty name and the one with spaces. Each must throw
  // SocketException with the fixed message.
  const std::string longName(300, 'a');
  for (const char* host : {"", "no such host", longName.c_str()}) {
    SCOPED_TRACE(host);
    try {
      InetAddress::getByName(host);
      ADD_FAILURE() << "no exception";
    } catch (const SocketException& e) {
      EXPECT_STREQ(e.getMessage(), "cannot resolve host name");
    }
  }
  // The same failure is also caught through the base Exception type.
  EXPECT_THROW(InetAddress::getByName("no such host"), Exception);
}

// Byte i holds i*7 cut to 8 bits, so values wrap past 255. The receiver must get all 240 bytes
// unchanged and in order.
TEST(DatagramTest, DatagramArrivesWithExactBytes) {
  Receiver receiver;
  ByteArray payload(240);
  for (int i = 0; i < payload.size(); ++i) *payload.at(i) = static_cast<uint8_t>(i * 7);
  InetAddress to = InetAddress::getByName("127.0.0.1");
  DatagramPacket packet(payload, payload.size(), to, receiver.port());
  DatagramSocket socket;
  EXPECT_TRUE(socket.send(packet));
  EXPECT_EQ(receiver.receive(), std::string(reinterpret_cast<char*>(payload.bytes()), 240));
}

// A requested length of 1000 is capped at the array's 3 bytes. getData returns the array's own
// storage, not a copy. Length 2 sends only the first two bytes, and the zero byte inside shows
// that the length, not a string end, decides what is sent.
TEST(DatagramTest, PacketLengthIsAtMostTheArraySize) {
  Receiver receiver;
  ByteArray payload(3);
  std::memcpy(payload.bytes(), "a\0b", 3);
  InetAddress to = InetAddress::getByName("127.0.0.1");
  DatagramPacket longer(payload, 1000, to, receiver.port());
  EXPECT_EQ(longer.getLength(), 3);
  EXPECT_EQ(longer.getData(), payload.bytes());
  DatagramPacket shorter(payload, 2, to, receiver.port());
  EXPECT_EQ(shorter.getLength(), 2);
  DatagramSocket socket;
  EXPECT_TRUE(socket.send(longer));
  EXPECT_TRUE(socket.send(shorter));
  EXPECT_EQ(receiver.receive(), std::string("a\0b", 3));
  EXPECT_EQ(receiver.receive(), std::string("a\0", 2));
}

// The packet holds its own address object, with port 7000 (0x1B 0x58) set in it. The caller's
// address keeps port zero.
TEST(DatagramTest, PacketAddressIsACopyWithThePort) {
  ByteArray payload(1);
  InetAddress to = InetAddress::getByName("127.0.0.1");
  DatagramPacket packet(payload, 1, to, 7000);
  ASSERT_NE(packet.getAddress(), &to);
  EXPECT_EQ(packet.getAddress()->toString(), String(u"127.0.0.1"));
  EXPECT_EQ(packet.getAddress()->socketAddress()[2], 0x1B);
  EXPECT_EQ(packet.getAddress()->socketAddress()[3], 0x58);
  EXPECT_EQ(to.socketAddress()[2], 0);
}

// A datagram socket from the platform layer is close-on-exec, so a program it execs does not
// inherit it.
TEST(PlatformSocketTest, SocketIsCloseOnExec) {
  int s = platform::openDatagramSocket();
  ASSERT_GE(s, 0);
  EXPECT_TRUE(portable::socketIsCloseOnExec(s));
  platform::closeSocket(s);
}

}  // namespace
