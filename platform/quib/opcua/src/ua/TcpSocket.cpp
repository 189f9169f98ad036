#include "TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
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

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TcpSocket TcpSocket::connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string where = host + ":" + std::to_string(port);
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    throw std::runtime_error("cannot resolve " + where);
  }
  std::string failure = "cannot connect to " + where;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    TcpSocket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!socket.isOpen()) {
      continue;
    }
    const int flags = ::fcntl(socket.fd_, F_GETFL);
    ::fcntl(socket.fd_, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(socket.fd_, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{socket.fd_, POLLOUT, 0};
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
      int error = 0;
      socklen_t length = sizeof error;
      if (rc == 1 && ::getsockopt(socket.fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        rc = 0;
      } else {
        failure += rc == 0 ? ": time-out" : std::string(": ") + std::strerror(error != 0 ? error : errno);
        rc = -1;
      }
    } else if (rc != 0) {
      failure += std::string(": ") + std::strerror(errno);
    }
    if (rc == 0) {
      ::fcntl(socket.fd_, F_SETFL, flags);
      int one = 1;
      ::setsockopt(socket.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ::freeaddrinfo(found);
      return socket;
    }
  }
  ::freeaddrinfo(found);
  throw std::runtime_error(failure);
}

void TcpSocket::writeAll(const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      throw std::runtime_error(std::string("send failed: ") + std::strerror(errno));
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
    if (n <= 0) {
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void TcpSocket::shutdown() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
  }
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
