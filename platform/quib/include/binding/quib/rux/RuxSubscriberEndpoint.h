#ifndef QUIB_RUX_RUX_SUBSCRIBER_ENDPOINT_H
#define QUIB_RUX_RUX_SUBSCRIBER_ENDPOINT_H

#include "rux.pb.h"

#include <network/uri.hpp>
#include <quib/QuibProperties.h>

#include <zmq.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace ps {

// The socket of a rux subscriber: a SUB socket connected to the URI's host and port (in the
// background; reconnects by itself), subscribed to the URI's path as topic, with one receive
// thread that passes each sample of exactly that topic and of the expected type hash (unless
// "rux.ps.disableTypeHashCheck" is true) to the sink. The sink runs on the receive thread.
class RuxSubscriberEndpoint {
 public:
  using Sink = std::function<void(const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload)>;

  RuxSubscriberEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri, std::uint32_t typeHash,
                        const QuibProperties& properties, Sink sink);
  ~RuxSubscriberEndpoint();  // stops and joins the receive thread
  RuxSubscriberEndpoint(const RuxSubscriberEndpoint&) = delete;
  RuxSubscriberEndpoint& operator=(const RuxSubscriberEndpoint&) = delete;

  const std::string& getTopic() const;
  // Samples dropped for a wrong type hash so far.
  std::uint64_t getRejectedCount() const;

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
