// SPDX-License-Identifier: Apache-2.0
#include "rado/jinetaddress.h"

#include <cstring>

#include "rado/jexception.h"
#include "rado/platform_socket.h"

namespace {

const uint16_t familyInet = 2;

}  // namespace

InetAddress::InetAddress() {
  std::memset(bytes_, 0, sizeof bytes_);
  // Only the family is set; the port and address bytes stay zero.
  std::memcpy(bytes_, &familyInet, sizeof familyInet);
}

InetAddress::InetAddress(const uint8_t* socketAddress) { std::memcpy(bytes_, socketAddress, sizeof bytes_); }

InetAddress::InetAddress(const InetAddress& other) : Object(other) {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
}

InetAddress& InetAddress::operator=(const InetAddress& other) {
  // memmove copes with assigning an address to itself.
  std::memmove(bytes_, other.bytes_, sizeof bytes_);
  return *this;
}

InetAddress::~InetAddress() = default;

InetAddress InetAddress::getByName(const char* host) {
  InetAddress result;
  if (!lookUp(host, &result)) throw SocketException(messageCannotResolveHost);
  return result;
}

platform::Result InetAddress::lookUp(const char* host, InetAddress* found) {
  uint8_t address[4];
  platform::Result resolved = platform::lookUpHost(host, address);
  // Only bytes 4-7 are written, so the family and port already in *found are kept.
  if (resolved) std::memcpy(found->bytes_ + 4, address, sizeof address);
  return resolved;
}

void InetAddress::setPort(int port) {
  // The high byte goes first: port 8080, 0x1F90, gives bytes 31 and 144.
  bytes_[2] = static_cast<uint8_t>((port >> 8) & 0xFF);
  bytes_[3] = static_cast<uint8_t>(port & 0xFF);
}

String InetAddress::toString() const {
  String text;
  for (int i = 4; i < 8; ++i) {
    if (i > 4) text.append(u'.');
    text.append(String::valueOf(static_cast<int>(bytes_[i])));
  }
  return text;
}
