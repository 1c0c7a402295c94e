// SPDX-License-Identifier: Apache-2.0
#include "rado/jdatagramsocket.h"

#include "rado/jdatagrampacket.h"
#include "rado/platform_socket.h"

// A socket that cannot be made or bound shows only when a send fails.
DatagramSocket::DatagramSocket() : socket_(platform::openDatagramSocket()), localAddress_(new InetAddress()) {
  localAddress_->setPort(0);
  platform::bindSocket(socket_, localAddress_->socketAddress(), localAddress_->socketAddressLength());
}

DatagramSocket::~DatagramSocket() {
  platform::closeSocket(socket_);
  delete localAddress_;
}

int DatagramSocket::send(const DatagramPacket& p) {
  const InetAddress* to = p.getAddress();
  return platform::sendDatagram(socket_, p.getData(), p.getLength(), to->socketAddress(),
                                to->socketAddressLength());
}
