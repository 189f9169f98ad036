/*
 * Owns one socket descriptor and provides a time-limited connect plus blocking transfers of whole
 * buffers. connect tries the resolved addresses in turn, in non-blocking mode so that the wait can
 * be sliced and abandoned, and switches the winner back to blocking. writeAll and readExactly
 * depend on that blocking mode. To end a connection used by two threads, shutdown wakes the reader
 * first, and the destructor closes the descriptor later.
 */
#include "TcpSocket.h"

#include "UaError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

TcpSocket::TcpSocket(int fd) : fd_(fd) {}

TcpSocket::~TcpSocket() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

// Leaving -1 behind makes sure that just one of the two objects closes the descriptor.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  // Without this check a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

namespace {

// Waits for a connection under way: 1 connected, 0 not yet, -1 failed (`failure` says why).
int awaitConnected(int fd, std::chrono::milliseconds wait, std::string& failure) {
  pollfd p{fd, POLLOUT, 0};
  const int rc = ::poll(&p, 1, static_cast<int>(wait.count()));
  if (rc == 0) {
    return 0;
  }
  // Being writable does not prove success, since a refused connection also ends the poll. SO_ERROR
  // holds the real outcome. If poll or getsockopt itself fails, error stays 0 and errno gives the
  // reason.
  int error = 0;
  socklen_t length = sizeof error;
  if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
    return 1;
  }
  failure += std::string(": ") + std::strerror(error != 0 ? error : errno);
  return -1;
}

}  // namespace

TcpSocket TcpSocket::connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                             const std::function<void()>& waiting, std::chrono::milliseconds slice) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string where = host + ":" + std::to_string(port);
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    throw UaError(status::BadNotConnected, "cannot resolve " + where);
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
  // Starts after name resolution and is shared by all addresses, so a slow first address leaves
  // less time for the next.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string failure = "cannot connect to " + where;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // Owned from the start, so a failed attempt, or an exception from `waiting`, closes the
    // descriptor. Failed attempts append their reasons to `failure`.
    TcpSocket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!socket.isOpen()) {
      continue;
    }
    const int flags = ::fcntl(socket.fd_, F_GETFL);
    ::fcntl(socket.fd_, F_SETFL, flags | O_NONBLOCK);
    int state = ::connect(socket.fd_, a->ai_addr, a->ai_addrlen) == 0 ? 1 : 0;
    if (state == 0 && errno != EINPROGRESS) {
      failure += std::string(": ") + std::strerror(errno);
      state = -1;
    }
    while (state == 0) {
      // Rounded up, so a remaining 0.4 ms becomes a wait of 1 ms and not an early time-out. With
      // 120 ms left and a slice of 50 ms, the waits are about 50, 50 and 20 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        failure += ": time-out";
        state = -1;
        break;
      }
      state = awaitConnected(socket.fd_, std::min(left, slice), failure);
      if (state == 0 && waiting) {
        waiting();
      }
    }
    // The original flags come back because the transfer functions would take a non-blocking
    // socket's EAGAIN for a failure. TCP_NODELAY sends small requests without delay.
    if (state == 1) {
      ::fcntl(socket.fd_, F_SETFL, flags);
      int one = 1;
      ::setsockopt(socket.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return socket;
    }
  }
  throw UaError(status::BadNotConnected, failure);
}

void TcpSocket::writeAll(const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    // May accept just a part, hence the loop. MSG_NOSIGNAL turns a vanished peer into an error
    // return; otherwise SIGPIPE could end the process.
    const ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      throw UaError(status::BadCommunicationError, std::string("send failed: ") + std::strerror(errno));
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

bool TcpSocket::readExactly(std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::recv(fd_, data, length, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Zero is the end of the stream. The buffer may already hold some bytes when false is
    // returned, so its content must then be discarded. A length of 0 returns true without reading.
    if (n <= 0) {
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// Leaves the descriptor open, so its number cannot be reused while another thread is still reading
// from it.
void TcpSocket::shutdown() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
  }
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
