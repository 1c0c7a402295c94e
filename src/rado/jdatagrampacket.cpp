// SPDX-License-Identifier: Apache-2.0
#include "rado/jdatagrampacket.h"

#include "rado/jexception.h"

// The length is clipped to the buffer's size and then raised to 0 when negative: len 100 on a
// 64-byte buffer gives 64.
DatagramPacket::DatagramPacket(const ByteArray& buffer, int len, const InetAddress& to, int port)
    : data_(buffer.bytes()),
      length_(len < buffer.size() ? len : buffer.size()),
      ownsData_(false),
      address_(new InetAddress(to)) {
  if (length_ < 0) length_ = 0;
  address_->setPort(port);
  // Without caller bytes, the packet allocates zeroed bytes of its own and frees them in its
  // destructor.
  if (data_ == nullptr) {
    data_ = new uint8_t[length_ > 0 ? length_ : 1]();
    ownsData_ = true;
  }
}

DatagramPacket::~DatagramPacket() {
  if (ownsData_) delete[] data_;
  delete address_;
}

InetAddress* DatagramPacket::getAddress() const {
  if (address_ == nullptr) throw Exception(messageNoPacketAddress);
  return address_;
}
