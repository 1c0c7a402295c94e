// SPDX-License-Identifier: Apache-2.0
#include "rado/platform_socket.h"

#include "rado/platform_fault.h"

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
  // A missing block or one shorter than 16 bytes is refused. Bytes 0-1 (family) are not read,
  // AF_INET is set instead, and bytes 8-15 are ignored.
  if (address == nullptr || addressLength < socketAddressLength) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  // Port and address are copied as stored, already in network order: port 53 is the bytes 0x00
  // 0x35.
  std::memcpy(&out->sin_port, address + 2, 2);
  std::memcpy(&out->sin_addr, address + 4, 4);
  return true;
}

}  // namespace

void startSockets() {}

// The resolver's own code and words for a failed look-up.
Result lookUpFailure(int code) {
  // EAI_SYSTEM puts the cause in errno, so the system's reason is returned instead of the
  // resolver's.
  if (code == EAI_SYSTEM) return lastError();
  return Result::failure(code, ::gai_strerror(code));
}

Result lookUpHost(const char* host, uint8_t address[4]) {
  if (host == nullptr) return lookUpFailure(EAI_NONAME);
  in_addr_t dotted = ::inet_addr(host);
  if (dotted != INADDR_NONE) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = dotted;
    char name[NI_MAXHOST];
    // NI_NAMEREQD makes the look-up fail when no name is found, so a dotted address without a
    // reverse entry is refused.
    int code =
        ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0, NI_NAMEREQD);
    if (code != 0) return lookUpFailure(code);
    std::memcpy(address, &dotted, 4);
    return Result();
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // Only IPv4 datagram results are asked for, so the first entry's address is a sockaddr_in.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int code = ::getaddrinfo(host, nullptr, &hints, &found);
  if (code != 0) return lookUpFailure(code);
  if (found == nullptr) return lookUpFailure(EAI_NONAME);
  const sockaddr_in* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  std::memcpy(address, &first->sin_addr, 4);
  ::freeaddrinfo(found);
  return Result();
}

int openDatagramSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

Result bindSocket(int socket, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0) return Result::fromErrno(EBADF);
  if (!toSockaddr(address, addressLength, &sa)) return Result::fromErrno(EINVAL);
  return resultOf(::bind(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0);
}

Result sendDatagram(int socket, const uint8_t* data, int length, const uint8_t* address, int addressLength) {
  sockaddr_in sa;
  if (socket < 0) return Result::fromErrno(EBADF);
  // A negative length is refused before the fault point and the send.
  if (length < 0 || !toSockaddr(address, addressLength, &sa)) return Result::fromErrno(EINVAL);
  if (faultInjected("send")) return lastError();
  ssize_t n;
  do {
    n = ::sendto(socket, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  } while (n < 0 && errno == EINTR);
  // EINTR is retried above; any other failure reports errno.
  if (n < 0) return lastError();
  // A datagram goes whole or not at all.
  if (n != length) return Result::fromErrno(EMSGSIZE);
  return Result();
}

void closeSocket(int socket) {
  // A negative socket is ignored, as -1 from openDatagramSocket is.
  if (socket >= 0) ::close(socket);
}

}  // namespace platform
