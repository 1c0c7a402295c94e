// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JDATAGRAMSOCKET_H
#define RADO_JDATAGRAMSOCKET_H

#include "rado/jinetaddress.h"
#include "rado/jobject.h"

class DatagramPacket;

// An unconnected UDP socket bound to any local address and a port chosen by
// the system; it only sends.
class DatagramSocket : public Object {
 public:
  DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;
  ~DatagramSocket() override;

  // Sends p to its address: the byte count, or -1. Throws when p has no
  // address.
  int send(const DatagramPacket& p);

 private:
  int socket_;
  InetAddress* localAddress_;
};

#endif
