/*
 * Turns URIs into ZeroMQ TCP endpoints and wraps the socket work of the I/O threads: multipart
 * reads and writes that do not wait, a monitor for connections made and lost, the error rule of
 * the loops and an eventfd to wake them. Binding first resolves the host to a numeric address,
 * while connecting hands the host to ZeroMQ as written. Both check host and port before the ZeroMQ
 * call and report failures as QuibException. The monitor name counter is the only state that
 * objects share, and no function here takes a lock.
 */
#include "ZmqSupport.h"

#include <quib/QuibException.h>
#include <quib/util/RateLimitedLog.h>

#include <boost/throw_exception.hpp>

#include <zmq_addon.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tavo {
namespace quib {
namespace rux_detail {

namespace {

// Process-wide, so that two monitors in one context do not ask for the same inproc address; atomic
// because they may be created on different threads.
std::atomic<std::uint64_t> monitorCounter{0};

// A colon occurs in neither a host name nor an IPv4 address. The host comes without brackets; the
// endpoint builders add them.
bool isIpv6Literal(const std::string& host) { return host.find(':') != std::string::npos; }

// Numeric form of the host's first address ("0.0.0.0" / "::" for the wildcard), or the host.
std::string resolvedHost(const std::string& host) {
  if (host == "*") return "0.0.0.0";
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A name that does not resolve passes through unchanged, so an interface name such as "eth0"
  // still reaches ZeroMQ's bind.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return host;
  char text[INET6_ADDRSTRLEN] = {};
  // inet_ntop wants the bare address, which lies in a different field for each family.
  const void* address = found->ai_family == AF_INET6
                            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
                            : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
  const bool converted = inet_ntop(found->ai_family, address, text, sizeof(text)) != nullptr;
  // Only now, since `address` points into this list.
  freeaddrinfo(found);
  return converted ? std::string(text) : host;
}

}  // namespace

bool isIpv6Host(const network::uri& uri) { return isIpv6Literal(uri.host()); }

std::string endpointKey(const network::uri& uri) {
  const std::string port = uri.has_port() ? uri.port() : std::string();
  // Drops leading zeros: "05100" gives "5100". For "" and "000" the search finds nothing, min
  // turns that into the length, and the empty rest becomes port "0". No range check here, unlike
  // portNumber.
  const std::string digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  return resolvedHost(uri.has_host() ? uri.host() : std::string()) + ":" + (digits.empty() ? "0" : digits);
}

int portNumber(const network::uri& uri) {
  const std::string port = uri.has_port() ? uri.port() : std::string();
  const bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
  // Limiting the significant digits to five before std::stoi keeps it from overflowing:
  // "4294967297" is refused by its length alone, while "00080" becomes "80" and passes.
  const std::string significant = digits ? port.substr(std::min(port.find_first_not_of('0'), port.size())) : "";
  // ZeroMQ would take a larger number modulo 65536, and 0 as "any free port".
  if (significant.empty() || significant.size() > 5 || std::stoi(significant) > 65535) {
    boost::throw_exception(QuibException("no port in 1..65535 in URI " + uri.string()));
  }
  return std::stoi(significant);
}

std::string tcpEndpoint(const network::uri& uri) {
  if (!uri.has_host() || uri.host().empty()) {
    boost::throw_exception(QuibException("no host in URI " + uri.string()));
  }
  const std::string host = isIpv6Host(uri) ? "[" + uri.host() + "]" : uri.host();
  return "tcp://" + host + ":" + std::to_string(portNumber(uri));
}

void bindTo(zmq::socket_t& socket, const network::uri& uri) {
  tcpEndpoint(uri);  // checks host and port
  // ZeroMQ binds addresses (or interface names): a host name binds the address it stands for.
  const std::string host = resolvedHost(uri.host());
  // Decided by the resolved address, as a plain name may stand for an IPv6 one. It must precede
  // bind, because the option does not affect endpoints already bound.
  if (isIpv6Literal(host)) socket.set(zmq::sockopt::ipv6, 1);
  const std::string endpoint =
      "tcp://" + (isIpv6Literal(host) ? "[" + host + "]" : host) + ":" + std::to_string(portNumber(uri));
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
    // Returns before a TCP connection exists, so an absent peer is no error here;
    // ConnectionMonitor tells when the handshake is done.
    socket.connect(endpoint);
  } catch (const zmq::error_t& e) {
    boost::throw_exception(QuibException("cannot connect to " + uri.string() + ": " + e.what()));
  }
}

bool receiveMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames) {
  // The inserter appends, so parts of an earlier message would otherwise stay in front.
  frames.clear();
  // The parts of a message arrive together: none of them waits.
  return zmq::recv_multipart(socket, std::back_inserter(frames), zmq::recv_flags::dontwait).has_value();
}

bool sendMultipart(zmq::socket_t& socket, std::vector<zmq::message_t>& frames) {
  // Refused as a whole (the first part) or sent as a whole.
  return zmq::send_multipart(socket, frames, zmq::send_flags::dontwait).has_value();
}

// Keeps a reference to `monitored`, which must outlive this object because the destructor uses its
// handle. The URI serves only the error text.
ConnectionMonitor::ConnectionMonitor(zmq::context_t& context, zmq::socket_t& monitored, const network::uri& uri)
    : monitored_(monitored), events_(context, zmq::socket_type::pair) {
  const std::string address = "inproc://quib-connection-monitor-" + std::to_string(++monitorCounter);
  // Binds the reporting end of the pair at `address`, so it comes before events_ connects there.
  if (zmq_socket_monitor(monitored_.handle(), address.c_str(),
                         ZMQ_EVENT_HANDSHAKE_SUCCEEDED | ZMQ_EVENT_DISCONNECTED) != 0) {
    boost::throw_exception(QuibException("cannot monitor the connection to " + uri.string()));
  }
  events_.set(zmq::sockopt::linger, 0);
  events_.connect(address);
}

// A null address stops the monitoring; events_ is still open at this point, as members are
// destroyed after the body.
ConnectionMonitor::~ConnectionMonitor() { zmq_socket_monitor(monitored_.handle(), nullptr, 0); }

bool ConnectionMonitor::next(Event& event) {
  std::vector<zmq::message_t> frames;
  while (receiveMultipart(events_, frames)) {
    // Messages too short for an id, like those with other ids, are skipped without ending the
    // search.
    if (frames.empty() || frames[0].size() < sizeof(std::uint16_t)) continue;
    std::uint16_t id = 0;
    std::memcpy(&id, frames[0].data(), sizeof(id));  // event id, value; then the address
    if (id == ZMQ_EVENT_HANDSHAKE_SUCCEEDED || id == ZMQ_EVENT_DISCONNECTED) {
      event = id == ZMQ_EVENT_HANDSHAKE_SUCCEEDED ? Event::Connected : Event::Disconnected;
      return true;
    }
  }
  return false;
}

bool endsLoop(const zmq::error_t& error, util::RateLimitedLog& out, const std::string& loop, std::string& reason) {
  // Leaves `reason` untouched; ETERM below does fill it in, though nothing is logged.
  if (error.num() == EINTR) return false;
  reason = error.what();
  if (error.num() != ETERM) out.write(log::Severity::Error, loop + " ended: " + reason);
  return true;
}

// Non-blocking, so that drain returns at once when nothing was signalled.
Wakeup::Wakeup() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) {
    boost::throw_exception(QuibException(std::string("eventfd failed: ") + std::strerror(errno)));
  }
}

Wakeup::~Wakeup() { ::close(fd_); }

// Adds one to the eventfd's counter. Signals merge: after three of them a single drain reads 3 and
// resets the counter to 0.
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
