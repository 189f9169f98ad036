#ifndef QUIB_RUX_ZMQ_SUPPORT_H
#define QUIB_RUX_ZMQ_SUPPORT_H

#include <network/uri.hpp>

#include <zmq.hpp>

#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace rux_detail {

// "tcp://<host>:<port>" of a rux URI; throws QuibException when host or port is missing.
std::string tcpEndpoint(const network::uri& uri);
// True when the host is an IPv6 literal (the socket needs ZMQ_IPV6).
bool isIpv6Host(const network::uri& uri);

// Sets ZMQ_IPV6 when the URI's host is an IPv6 literal, then binds / connects the socket to
// the URI's endpoint; a failure throws QuibException "cannot bind|connect <uri>: <reason>".
void bindTo(zmq::socket_t& socket, const network::uri& uri);
void connectTo(zmq::socket_t& socket, const network::uri& uri);

// Reads one whole multipart message without waiting; false when none is queued.
bool receiveMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames);
// Sends the frames without waiting; false when the message was not queued (high-water mark,
// no peer).
bool sendMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames);

// An eventfd that wakes a zmq_poll of an I/O thread.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;
  void signal();
  void drain();
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace rux_detail
}  // namespace quib
}  // namespace tavo

#endif
