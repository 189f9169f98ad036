#ifndef QUIB_RUX_RUX_PUBLISHER_ENDPOINT_H
#define QUIB_RUX_RUX_PUBLISHER_ENDPOINT_H

#include <network/uri.hpp>
#include <quib/rux/RuxSettings.h>

#include <zmq.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace ps {

class RuxPubSocket;

// The topic of a rux publisher on a socket bound to the URI's host and port at creation
// (QuibException when that fails, e.g. port in use by another process; publishers of one
// process share the socket of an endpoint, see RuxQuib::getPubSocket). Wire frames of a
// sample: [topic = the URI's path, e.g. "/cam1"] [RuxHeader] [payload: the value's message].
// Sending never blocks: the socket's sender thread sends what is queued; queued data is
// bounded in bytes (RuxSettings::psMaxQueuedBytes, per socket): data beyond the bound pushes
// out the oldest queued data (counted, logged at a bounded rate), but never the newest
// RuxSettings::psMinQueuedSamples samples; notices (RuxHeader.notice, disposals) are never
// dropped. Thread-safe; shared by the publisher and
// its instance publishers.
class RuxPublisherEndpoint {
 public:
  RuxPublisherEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri, std::uint32_t typeHash,
                       const RuxSettings& settings);
  ~RuxPublisherEndpoint();
  RuxPublisherEndpoint(const RuxPublisherEndpoint&) = delete;
  RuxPublisherEndpoint& operator=(const RuxPublisherEndpoint&) = delete;

  // Queues one sample (dispose: the payload is the key of a disposed instance; notice: never
  // dropped).
  void send(zmq::message_t&& payload, double sourceTimestamp, bool dispose, bool notice,
            const std::string& traceContext);
  const std::string& getTopic() const { return topic_; }
  // Samples of the socket dropped so far (all topics of the endpoint).
  std::uint64_t getDroppedCount() const;

 private:
  std::shared_ptr<RuxPubSocket> socket_;
  std::string topic_;
  std::uint32_t typeHash_;
  std::mutex sequenceMutex_;
  std::uint64_t sequence_ = 0;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
