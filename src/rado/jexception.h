// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_JEXCEPTION_H
#define RADO_JEXCEPTION_H

// A failure thrown by the few operations that cannot answer with a neutral
// value. A small value holding a static message text; copied bit for bit.
class Exception {
 public:
  explicit Exception(const char* message) : message_(message) {}

  const char* getMessage() const { return message_; }

 private:
  const char* message_;
};

// A failure of the network services.
class SocketException : public Exception {
 public:
  explicit SocketException(const char* message) : Exception(message) {}
};

// The messages of the throw sites.
constexpr const char* messageCannotResolveHost = "cannot resolve host name";
constexpr const char* messageNoPacketAddress = "datagram packet address does not exists";

#endif
