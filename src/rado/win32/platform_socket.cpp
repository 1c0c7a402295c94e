// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_socket.h"

#include <winsock2.h>
#include <cstdlib>
#include <cstring>

#include "rado/platform_fault.h"
#include "rado/win32/win32_error.h"

namespace platform {

namespace {

void stopSockets() { WSACleanup(); }

// Reads a caller's address buffer of at least socketAddressLength bytes: bytes 0 and 1 are not
// read, bytes 2 and 3 are copied unchanged into the port and bytes 4 to 7 into the IPv4 address,
// and every other field of the sockaddr_in is zeroed.
bool toSockaddr(const uint8_t* address, int addressLength, sockaddr_in* out) {
  if (address == nullptr || addressLength < socketAddressLength) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  std::memcpy(&out->sin_port, address + 2, 2);
  std::memcpy(&out->sin_addr, address + 4, 4);
  return true;
}

// Widened through unsigned, so the int handed out by openDatagramSocket goes back to its SOCKET
// value without sign extension.
SOCKET toSocket(int socket) { return static_cast<SOCKET>(static_cast<unsigned>(socket)); }

}  // namespace

// The static flag makes the start happen once per process, and the atexit registration pairs that
// one WSAStartup with one WSACleanup at exit.
void startSockets() {
  static bool started = false;
  if (started) return;
  started = true;
  // Windows Sockets 1.1; the outcome shows in the first socket call.
  WSADATA data;
  WSAStartup(MAKEWORD(1, 1), &data);
  std::atexit(stopSockets);
}

Result lookUpHost(const char* host, uint8_t address[4]) {
  // gethostbyname would take an empty name for this machine; it names none.
  if (host == nullptr || host[0] == 0) return win32Failure(WSAHOST_NOT_FOUND);
  startSockets();
  unsigned long dotted = inet_addr(host);
  hostent* entry;
  if (dotted != INADDR_NONE) {
    entry = gethostbyaddr(reinterpret_cast<const char*>(&dotted), 4, AF_INET);
  } else {
    entry = gethostbyname(host);
  }
  if (entry == nullptr) return win32Failure(static_cast<DWORD>(WSAGetLastError()));
  // A found entry without any address is reported as WSANO_DATA rather than read.
  if (entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) return win32Failure(WSANO_DATA);
  if (dotted != INADDR_NONE) {
    std::memcpy(address, &dotted, 4);
  } else {
    std::memcpy(address, entry->h_addr_list[0], 4);
  }
  return Result();
}

int openDatagramSocket() {
  startSockets();
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) {
    recordWin32Error(static_cast<DWORD>(WSAGetLastError()));
    return -1;
  }
  // Like every handle of ours, the socket never reaches a child.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<int>(s);
}

Result bindSocket(int socket, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0) return win32Failure(WSAENOTSOCK);
  if (!toSockaddr(address, addressLength, &sa)) return win32Failure(WSAEFAULT);
  // The outcome comes from the socket layer's own error code, not from errno.
  if (::bind(toSocket(socket), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return Result();
  return win32Failure(static_cast<DWORD>(WSAGetLastError()));
}

Result sendDatagram(int socket, const uint8_t* data, int length, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0) return win32Failure(WSAENOTSOCK);
  // A negative length is refused before any fault injection or send is tried.
  if (length < 0 || !toSockaddr(address, addressLength, &sa)) return win32Failure(WSAEFAULT);
  if (faultInjected("send")) return lastError();
  int n = ::sendto(toSocket(socket), reinterpret_cast<const char*>(data), length, 0,
                   reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  if (n == SOCKET_ERROR) return win32Failure(static_cast<DWORD>(WSAGetLastError()));
  // A datagram goes whole or not at all.
  if (n != length) return win32Failure(WSAEMSGSIZE);
  return Result();
}

void closeSocket(int socket) {
  // A negative handle, as openDatagramSocket returns on failure, is ignored.
  if (socket >= 0) closesocket(toSocket(socket));
}

}  // namespace platform
