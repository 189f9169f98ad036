#include "vyx/testsupport/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace vyx {
namespace test {

namespace {
// Binds a loopback socket to the port (0 = any) and returns the bound port, or -1.
int TryBind(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  int bound = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) bound = ntohs(addr.sin_port);
  }
  ::close(fd);
  return bound;
}
}  // namespace

// Ports are drawn at random below the kernel's ephemeral range (32768 and up by default), so a
// port handed out here is neither one the kernel just gave another test's server nor likely to be
// drawn again while an earlier test's client still reconnects to it.
int FreePortRange(int count) {
  constexpr int FIRST = 20000;
  constexpr int END = 32768;
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pick(FIRST, END - count);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int first = pick(random);
    bool all_free = true;
    for (int port = first; port < first + count && all_free; ++port) all_free = TryBind(port) == port;
    if (all_free) return first;
  }
  throw std::runtime_error("no free loopback port range");
}

int FreePort() { return FreePortRange(1); }

bool HasIpv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return bound;
}

}  // namespace test
}  // namespace vyx
