// SPDX-License-Identifier: Apache-2.0
#ifndef RADO_PLATFORM_SOCKET_H
#define RADO_PLATFORM_SOCKET_H

#include <cstdint>

#include "rado/platform_error.h"

// Datagram service: host look-up and unconnected UDP sockets. Socket
// addresses are passed as the 16-byte IPv4 block that InetAddress keeps:
// family (host order), port and address (network order), 8 zero bytes.
// Every socket is close-on-exec.
namespace platform {

const int socketAddressLength = 16;

// Starts the system's socket service for the whole process (once; the
// service stops at exit). Where sockets need no start, it does nothing.
void startSockets();

// Finds the IPv4 address of host. A dotted address counts only when its
// reverse look-up finds an entry; any other text is looked up as a host name
// and its first IPv4 address is taken. Stores the 4 address bytes in network
// order, or fails with the resolver's reason.
Result lookUpHost(const char* host, uint8_t address[4]);

// Returns a UDP socket, or -1.
[[nodiscard]] int openDatagramSocket();
Result bindSocket(int socket, const uint8_t* address, int addressLength);
// Sends one datagram whole.
Result sendDatagram(int socket, const uint8_t* data, int length, const uint8_t* address, int addressLength);
void closeSocket(int socket);

}  // namespace platform

#endif
