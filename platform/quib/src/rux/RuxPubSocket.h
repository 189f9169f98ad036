#ifndef QUIB_RUX_RUX_PUB_SOCKET_H
#define QUIB_RUX_RUX_PUB_SOCKET_H

#include <network/uri.hpp>
#include <quib/rux/RuxSettings.h>

#include <zmq.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace ps {

// A bound publishing socket with its sender thread, a util::LoopThread (see
// RuxPublisherEndpoint). An XPUB socket that refuses a message rather than drop it when a
// subscriber's pipe is full (RuxSettings::psSndHwm messages), so that dropping happens only
// here, oldest data first, counted. When the sender's loop ends on an error (see
// rux_detail::endsLoop), what is queued and every later sample is dropped, counted as well.
// Thread-safe.
class RuxPubSocket {
 public:
  RuxPubSocket(zmq::context_t& context, const network::uri& uri, const RuxSettings& settings);
  // Sends what can go out at once, then closes the socket (its linger sends what ZeroMQ holds).
  ~RuxPubSocket();
  RuxPubSocket(const RuxPubSocket&) = delete;
  RuxPubSocket& operator=(const RuxPubSocket&) = delete;

  void send(std::vector<zmq::message_t>&& frames, bool notice);
  std::uint64_t getDroppedCount() const;
  // Subscriptions to exactly this topic that the socket has taken in and that go on (a sample
  // sent from now on reaches each of them).
  std::size_t getSubscriptionCount(const std::string& topic) const;

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
