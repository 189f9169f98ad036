#ifndef QUIB_RUX_ZMQ_SUPPORT_H
#define QUIB_RUX_ZMQ_SUPPORT_H

#include <network/uri.hpp>

#include <zmq.hpp>

#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {
class RateLimitedLog;
}
namespace rux_detail {

// The URI's port; throws QuibException "no port in 1..65535 in URI <uri>" when it is missing or
// outside 1..65535 (leading zeros are allowed).
int portNumber(const network::uri& uri);
// "tcp://<host>:<port>" of a rux URI; throws QuibException when the host is missing or the port
// is not one of portNumber.
std::string tcpEndpoint(const network::uri& uri);
// The address and port the URI's endpoint stands for ("0.0.0.0:5100" for "*:5100" and
// "0.0.0.0:5100", "127.0.0.1:5100" for "localhost:5100"): equal for endpoints that bind the
// same socket. A host that does not resolve stands for itself.
std::string endpointKey(const network::uri& uri);
// True when the host is an IPv6 literal (the socket needs ZMQ_IPV6).
bool isIpv6Host(const network::uri& uri);

// Sets ZMQ_IPV6 when the URI's host is an IPv6 literal (for bind: resolves to one), then binds
// the address the host stands for / connects to the URI's endpoint; a failure throws
// QuibException "cannot bind|connect <uri>: <reason>".
void bindTo(zmq::socket_t& socket, const network::uri& uri);
void connectTo(zmq::socket_t& socket, const network::uri& uri);

// Reads one whole multipart message without waiting; false when none is queued.
bool receiveMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames);
// Sends the frames without waiting; false when the message was not queued (high-water mark,
// no peer; the frames are then left as they were). Both use cppzmq's multipart helpers.
bool sendMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames);

// Watches a connecting socket for completed handshakes and lost connections (a ZeroMQ socket
// monitor and the PAIR socket it reports to, for a poll set). Ends the monitor when destroyed.
class ConnectionMonitor {
 public:
  enum class Event { Connected, Disconnected };
  // Throws QuibException when the monitor cannot be started.
  ConnectionMonitor(zmq::context_t& context, zmq::socket_t& monitored, const network::uri& uri);
  ~ConnectionMonitor();
  ConnectionMonitor(const ConnectionMonitor&) = delete;
  ConnectionMonitor& operator=(const ConnectionMonitor&) = delete;

  zmq::socket_t& socket() { return events_; }
  // Reads the next event without waiting; false when none is queued.
  bool next(Event& event);

 private:
  zmq::socket_t& monitored_;
  zmq::socket_t events_;
};

// The rule of every I/O loop (reactor, server, publishing socket) for a ZeroMQ error in one of its
// passes: an interrupted call (EINTR) is no failure, the loop goes on (false); any other error
// ends the loop (true) with the error's text as `reason`: quietly when the context was
// terminated (ETERM), logged to `out` as "<loop> ended: <reason>" otherwise.
bool endsLoop(const zmq::error_t& error, util::RateLimitedLog& out, const std::string& loop, std::string& reason);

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
