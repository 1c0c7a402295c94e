// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Builds the system's address from the 16-byte block field by field, since
// some systems put a length byte in front of the family.
bool toSockaddr(const uint8_t* address, int addressLength, sockaddr_in* out) {
  if (address == nullptr || addressLength < socketAddressLength) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  std::memcpy(&out->sin_port, address + 2, 2);
  std::memcpy(&out->sin_addr, address + 4, 4);
  return true;
}

}  // namespace

void startSockets() {}

bool lookUpHost(const char* host, uint8_t address[4]) {
  if (host == nullptr) return false;
  in_addr_t dotted = ::inet_addr(host);
  if (dotted != INADDR_NONE) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = dotted;
    char name[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0, NI_NAMEREQD) !=
        0) {
      return false;
    }
    std::memcpy(address, &dotted, 4);
    return true;
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const sockaddr_in* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  std::memcpy(address, &first->sin_addr, 4);
  ::freeaddrinfo(found);
  return true;
}

int openDatagramSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

int bindSocket(int socket, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0 || !toSockaddr(address, addressLength, &sa)) return -1;
  return ::bind(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? 0 : -1;
}

int sendDatagram(int socket, const uint8_t* data, int length, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0 || length < 0 || !toSockaddr(address, addressLength, &sa)) return -1;
  ssize_t n;
  do {
    n = ::sendto(socket, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

void closeSocket(int socket) {
  if (socket >= 0) ::close(socket);
}

}  // namespace platform
