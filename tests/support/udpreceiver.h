// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_UDPRECEIVER_H
#define ZEB_TESTS_SUPPORT_UDPRECEIVER_H

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "rado/platform_socket.h"

// A UDP socket of the test's own on 127.0.0.1 with a port of its own, to
// receive what is sent (a stand-in for the GUI).
class UdpReceiver {
 public:
  UdpReceiver() {
    platform::startSockets();
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#ifdef _WIN32
    int len = sizeof sa;
    bool made = socket_ != INVALID_SOCKET;
#else
    socklen_t len = sizeof sa;
    bool made = socket_ >= 0;
#endif
    if (!made || ::bind(socket_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
      throw std::runtime_error("cannot make the receiving socket");
    }
    port_ = ntohs(sa.sin_port);
  }
  ~UdpReceiver() {
#ifdef _WIN32
    ::closesocket(socket_);
#else
    ::close(socket_);
#endif
  }
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  int port() const { return port_; }

  // The next datagram within the wait; empty when none arrives (the wait only
  // keeps a broken send from hanging the test).
  std::string receive(int waitMs = 10000) {
#ifdef _WIN32
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval limit = {waitMs / 1000, (waitMs % 1000) * 1000};
    if (::select(0, &readable, nullptr, nullptr, &limit) != 1) return std::string();
#else
    pollfd p{socket_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1) return std::string();
#endif
    char buffer[2048];
    int n = static_cast<int>(::recv(socket_, buffer, sizeof buffer, 0));
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

 private:
#ifdef _WIN32
  SOCKET socket_;
#else
  int socket_;
#endif
  int port_;
};

#endif
