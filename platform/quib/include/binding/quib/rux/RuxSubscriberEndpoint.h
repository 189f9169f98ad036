#ifndef QUIB_RUX_RUX_SUBSCRIBER_ENDPOINT_H
#define QUIB_RUX_RUX_SUBSCRIBER_ENDPOINT_H

#include "rux.pb.h"

#include <network/uri.hpp>
#include <quib/rux/RuxSettings.h>

#include <zmq.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace ps {

// The socket of a rux subscriber: a SUB socket connected to the URI's host and port (in the
// background; reconnects by itself), subscribed to the URI's path as topic. The middleware's
// I/O reactor keeps reading the socket and passes each sample of exactly that topic and of the
// expected type hash (unless RuxSettings::psDisableTypeHashCheck) on:
// - queued (subscribers with listeners): into a queue bounded in bytes
//   (RuxSettings::psMaxQueuedBytes) that a strand of the middleware's completion pool empties
//   into the sink, one sample at a time in arrival order. When the sink is slower
//   than the publisher, the oldest queued data is dropped (counted, logged at a bounded rate),
//   but never the newest RuxSettings::psMinQueuedSamples samples; notices (RuxHeader.notice,
//   disposals) are never dropped;
// - not queued (most-recent-value subscribers, whose sink only stores): to the sink on the
//   reactor's thread.
class RuxSubscriberEndpoint {
 public:
  using Sink = std::function<void(const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload)>;

  RuxSubscriberEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri, std::uint32_t typeHash,
                        const RuxSettings& settings, Sink sink, bool queued = true);
  // Closes the socket on the reactor's thread and waits for a sink call in progress (unless
  // called from it); queued samples are dropped.
  ~RuxSubscriberEndpoint();
  RuxSubscriberEndpoint(const RuxSubscriberEndpoint&) = delete;
  RuxSubscriberEndpoint& operator=(const RuxSubscriberEndpoint&) = delete;

  const std::string& getTopic() const;
  // Samples dropped for a wrong type hash so far.
  std::uint64_t getRejectedCount() const;
  // Samples dropped because the queue was full, so far.
  std::uint64_t getDroppedCount() const;

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
