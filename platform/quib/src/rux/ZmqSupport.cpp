#include "ZmqSupport.h"

#include <quib/QuibException.h>

#include <boost/throw_exception.hpp>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tavo {
namespace quib {
namespace rux_detail {

bool isIpv6Host(const network::uri& uri) { return uri.host().find(':') != std::string::npos; }

std::string tcpEndpoint(const network::uri& uri) {
  if (!uri.has_host() || uri.host().empty() || !uri.has_port()) {
    boost::throw_exception(QuibException("URI " + uri.string() + " needs a host and a port"));
  }
  const std::string host = isIpv6Host(uri) ? "[" + uri.host() + "]" : uri.host();
  return "tcp://" + host + ":" + uri.port();
}

void bindTo(zmq::socket_t& socket, const network::uri& uri) {
  if (isIpv6Host(uri)) socket.set(zmq::sockopt::ipv6, 1);
  const std::string endpoint = tcpEndpoint(uri);
  try {
    socket.bind(endpoint);
  } catch (const zmq::error_t& e) {
    boost::throw_exception(QuibException("cannot bind " + uri.string() + ": " + e.what()));
  }
}

void connectTo(zmq::socket_t& socket, const network::uri& uri) {
  if (isIpv6Host(uri)) socket.set(zmq::sockopt::ipv6, 1);
  const std::string endpoint = tcpEndpoint(uri);
  try {
    socket.connect(endpoint);
  } catch (const zmq::error_t& e) {
    boost::throw_exception(QuibException("cannot connect to " + uri.string() + ": " + e.what()));
  }
}

bool receiveMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames) {
  frames.clear();
  zmq::message_t frame;
  if (!socket.recv(frame, zmq::recv_flags::dontwait)) return false;
  bool more = frame.more();
  frames.push_back(std::move(frame));
  while (more) {
    zmq::message_t next;
    // The rest of a multipart message is delivered atomically with its first frame.
    if (!socket.recv(next, zmq::recv_flags::none)) break;
    more = next.more();
    frames.push_back(std::move(next));
  }
  return true;
}

bool sendMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const bool last = i + 1 == frames.size();
    const auto flags = last ? zmq::send_flags::dontwait : (zmq::send_flags::dontwait | zmq::send_flags::sndmore);
    if (!socket.send(frames[i], flags)) return false;
  }
  return true;
}

Wakeup::Wakeup() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) {
    boost::throw_exception(QuibException(std::string("eventfd failed: ") + std::strerror(errno)));
  }
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::signal() {
  const std::uint64_t one = 1;
  ssize_t written;
  do {
    written = ::write(fd_, &one, sizeof(one));
  } while (written < 0 && errno == EINTR);
}

void Wakeup::drain() {
  std::uint64_t value;
  ssize_t got;
  do {
    got = ::read(fd_, &value, sizeof(value));
  } while (got < 0 && errno == EINTR);
}

}  // namespace rux_detail
}  // namespace quib
}  // namespace tavo
