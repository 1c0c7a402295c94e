// SPDX-License-Identifier: Apache-2.0
// A stand-in for the GUI's listening side: receives the datagrams zeb sends
// when a request file has finished and prints each one.
//
//   zeb_guistub PORTFILE COUNT SECONDS
//
// Binds a UDP socket to 127.0.0.1 on a port the system chooses, writes that
// port to PORTFILE, then prints every datagram it receives until COUNT have
// come (exit 0) or SECONDS have passed since the last one (exit 1).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What zeb sends: the capital letters over and over, 240 bytes.
bool isNotification(const unsigned char* data, long length) {
  if (length != 240) return false;
  for (long i = 0; i < length; ++i) {
    if (data[i] != 'A' + i % 26) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PORTFILE COUNT SECONDS\n", argv[0]);
    return 2;
  }
  int count = std::atoi(argv[2]);
  int seconds = std::atoi(argv[3]);

  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("guistub: socket");
    return 2;
  }
  int port = ntohs(address.sin_port);
  std::string portFile = argv[1];
  std::string partial = portFile + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr || std::fprintf(out, "%d\n", port) < 0 || std::fclose(out) != 0 ||
      std::rename(partial.c_str(), portFile.c_str()) != 0) {
    std::perror("guistub: port file");
    return 2;
  }
  std::printf("GUI stand-in listening on 127.0.0.1 port %d\n", port);
  std::fflush(stdout);

  for (int received = 0; received < count;) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready = ::poll(&p, 1, seconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      std::printf("GUI stand-in: no datagram for %d seconds, giving up\n", seconds);
      return 1;
    }
    unsigned char data[2048];
    struct sockaddr_in from;
    socklen_t fromLength = sizeof from;
    long n = ::recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) continue;
    ++received;
    char host[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    std::string text(reinterpret_cast<char*>(data), static_cast<size_t>(n));
    std::printf("datagram %d from %s port %d: %ld bytes, \"%.26s...%s\"%s\n", received, host, ntohs(from.sin_port),
                n, text.c_str(), n > 6 ? text.substr(static_cast<size_t>(n) - 6).c_str() : "",
                isNotification(data, n) ? " (zeb's notification)" : " (not zeb's notification)");
    std::fflush(stdout);
  }
  ::close(fd);
  return 0;
}
