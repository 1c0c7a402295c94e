// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JINETADDRESS_H
#define RADO_JINETADDRESS_H

#include <cstdint>

#include "rado/jobject.h"
#include "rado/jstring.h"
#include "rado/platform_error.h"

// One IPv4 socket address in the layout the socket calls take: bytes 0-1 the
// family (2, host order), 2-3 the port and 4-7 the address (network order),
// 8-15 zero.
class InetAddress : public Object {
 public:
  static const int addressLength = 16;

  // Any local address, port 0.
  InetAddress();
  // Copies the 16 bytes of a socket address.
  explicit InetAddress(const uint8_t* socketAddress);
  InetAddress(const InetAddress& other);
  InetAddress& operator=(const InetAddress& other);
  ~InetAddress() override;

  // The host's address with port 0. A dotted address counts only when its
  // reverse look-up succeeds. Throws SocketException "cannot resolve host
  // name" when the host cannot be found.
  static InetAddress getByName(const char* host);
  // The same look-up without the exception: the host's address into
  // *found, or the resolver's reason.
  static platform::Result lookUp(const char* host, InetAddress* found);

  // Keeps the low 16 bits of port, in network byte order.
  void setPort(int port);

  // The 16 bytes for bind and send, and their length.
  const uint8_t* socketAddress() const { return bytes_; }
  int socketAddressLength() const { return addressLength; }

  // The address in dotted decimal.
  String toString() const override;

 private:
  uint8_t bytes_[addressLength];
};

#endif
