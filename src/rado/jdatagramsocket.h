// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JDATAGRAMSOCKET_H
#define RADO_JDATAGRAMSOCKET_H

#include "rado/jinetaddress.h"
#include "rado/jobject.h"
#include "rado/platform_error.h"

class DatagramPacket;

// An unconnected UDP socket bound to any local address and a port chosen by
// the system; it only sends.
class DatagramSocket : public Object {
 public:
  DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;
  ~DatagramSocket() override;

  // Sends p whole to its address; a socket that could not be made or bound
  // fails here with that reason. Throws when p has no address.
  platform::Result send(const DatagramPacket& p);

 private:
  int socket_;
  platform::Result made_;
  InetAddress* localAddress_;
};

#endif
