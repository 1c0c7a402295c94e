// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_socket.h"

#include <winsock2.h>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

void stopSockets() { WSACleanup(); }

bool toSockaddr(const uint8_t* address, int addressLength, sockaddr_in* out) {
  if (address == nullptr || addressLength < socketAddressLength) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  std::memcpy(&out->sin_port, address + 2, 2);
  std::memcpy(&out->sin_addr, address + 4, 4);
  return true;
}

SOCKET toSocket(int socket) { return static_cast<SOCKET>(static_cast<unsigned>(socket)); }

}  // namespace

void startSockets() {
  static bool started = false;
  if (started) return;
  started = true;
  // Windows Sockets 1.1; the outcome shows in the first socket call.
  WSADATA data;
  WSAStartup(MAKEWORD(1, 1), &data);
  std::atexit(stopSockets);
}

bool lookUpHost(const char* host, uint8_t address[4]) {
  // gethostbyname would take an empty name for this machine; it names none.
  if (host == nullptr || host[0] == 0) return false;
  startSockets();
  unsigned long dotted = inet_addr(host);
  hostent* entry;
  if (dotted != INADDR_NONE) {
    entry = gethostbyaddr(reinterpret_cast<const char*>(&dotted), 4, AF_INET);
  } else {
    entry = gethostbyname(host);
  }
  if (entry == nullptr || entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
    return false;
  }
  if (dotted != INADDR_NONE) {
    std::memcpy(address, &dotted, 4);
  } else {
    std::memcpy(address, entry->h_addr_list[0], 4);
  }
  return true;
}

int openDatagramSocket() {
  startSockets();
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return -1;
  // Like every handle of ours, the socket never reaches a child.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<int>(s);
}

int bindSocket(int socket, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0 || !toSockaddr(address, addressLength, &sa)) return -1;
  return ::bind(toSocket(socket), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? 0 : -1;
}

int sendDatagram(int socket, const uint8_t* data, int length, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0 || length < 0 || !toSockaddr(address, addressLength, &sa)) return -1;
  int n = ::sendto(toSocket(socket), reinterpret_cast<const char*>(data), length, 0,
                   reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  return n == SOCKET_ERROR ? -1 : n;
}

void closeSocket(int socket) {
  if (socket >= 0) closesocket(toSocket(socket));
}

}  // namespace platform
