#ifndef QUIB_RUX_RUX_PUBLISHER_ENDPOINT_H
#define QUIB_RUX_RUX_PUBLISHER_ENDPOINT_H

#include <network/uri.hpp>
#include <quib/QuibProperties.h>

#include <zmq.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace ps {

// A bound PUB socket with its lock (see RuxQuib::getPubSocket).
class RuxPubSocket {
 public:
  RuxPubSocket(zmq::context_t& context, const network::uri& uri, const QuibProperties& properties);
  std::mutex mutex;
  zmq::socket_t socket;
};

// The topic of a rux publisher on a PUB socket bound to the URI's host and port at creation
// (QuibException when that fails, e.g. port in use by another process; publishers of one
// process share the socket of an endpoint). Wire frames of a sample:
// [topic = the URI's path, e.g. "/cam1"] [RuxHeader] [payload: the value's message].
// Sending never blocks (drops at the high-water mark, "rux.ps.sndHwm", default 1000).
// Thread-safe; shared by the publisher and its instance publishers.
class RuxPublisherEndpoint {
 public:
  RuxPublisherEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri, std::uint32_t typeHash,
                       const QuibProperties& properties);
  ~RuxPublisherEndpoint();
  RuxPublisherEndpoint(const RuxPublisherEndpoint&) = delete;
  RuxPublisherEndpoint& operator=(const RuxPublisherEndpoint&) = delete;

  // Sends one sample (dispose: the payload is the key of a disposed instance). False when it
  // was dropped.
  bool send(zmq::message_t&& payload, double sourceTimestamp, bool dispose, const std::string& traceContext);
  const std::string& getTopic() const { return topic_; }

 private:
  std::shared_ptr<RuxPubSocket> socket_;
  std::string topic_;
  std::uint32_t typeHash_;
  std::uint64_t sequence_ = 0;  // guarded by the socket's mutex
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
