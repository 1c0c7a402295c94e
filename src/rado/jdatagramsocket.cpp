// SPDX-License-Identifier: Apache-2.0
#include "rado/jdatagramsocket.h"

#include "rado/jdatagrampacket.h"
#include "rado/platform_socket.h"

// A socket that cannot be made or bound shows when a send fails.
DatagramSocket::DatagramSocket() : socket_(platform::openDatagramSocket()), localAddress_(new InetAddress()) {
  // A socket that cannot be made records the system error in made_ and skips the bind; send
  // returns it later.
  if (socket_ < 0) {
    made_ = platform::lastError();
    return;
  }
  // Port 0 lets the system choose the local port.
  localAddress_->setPort(0);
  made_ = platform::bindSocket(socket_, localAddress_->socketAddress(), localAddress_->socketAddressLength());
}

DatagramSocket::~DatagramSocket() {
  platform::closeSocket(socket_);
  delete localAddress_;
}

platform::Result DatagramSocket::send(const DatagramPacket& p) {
  const InetAddress* to = p.getAddress();
  // The address is read first, so a packet without one throws even on a broken socket.
  if (!made_) return made_;
  return platform::sendDatagram(socket_, p.getData(), p.getLength(), to->socketAddress(),
                                to->socketAddressLength());
}
