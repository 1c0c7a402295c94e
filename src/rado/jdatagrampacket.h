// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JDATAGRAMPACKET_H
#define RADO_JDATAGRAMPACKET_H

#include <cstdint>

#include "rado/jarray.h"
#include "rado/jinetaddress.h"
#include "rado/jobject.h"

// A datagram's payload and destination. The payload is the caller's bytes,
// not a copy: the ByteArray must outlive the packet.
class DatagramPacket : public Object {
 public:
  // Sends at most buffer's size bytes, to a copy of to with the given port.
  DatagramPacket(const ByteArray& buffer, int len, const InetAddress& to, int port);
  DatagramPacket(const DatagramPacket&) = delete;
  DatagramPacket& operator=(const DatagramPacket&) = delete;
  ~DatagramPacket() override;

  // Throws Exception "datagram packet address does not exists" when the
  // packet has no destination.
  InetAddress* getAddress() const;
  uint8_t* getData() const { return data_; }
  int getLength() const { return length_; }

 private:
  uint8_t* data_;
  int length_;
  bool ownsData_;
  InetAddress* address_;
};

#endif
