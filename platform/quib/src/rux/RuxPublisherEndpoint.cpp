/*
 * Turns one publisher's samples into three-frame messages (topic, serialized header, payload) and
 * hands them to a RuxPubSocket, whose own thread does the sending. Endpoints whose URIs give the
 * same endpoint key share that socket, while sequence numbers are kept per endpoint.
 */
#include <quib/rux/RuxPublisherEndpoint.h>

#include <quib/rux/RuxQuib.h>

#include "rux.pb.h"

#include <vector>

#include "RuxPubSocket.h"

namespace tavo {
namespace quib {
namespace ps {

RuxPublisherEndpoint::RuxPublisherEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri,
                                           std::uint32_t typeHash, const RuxSettings& settings)
    : socket_(quib->getPubSocket(uri, settings)), topic_(uri.path()), typeHash_(typeHash) {}

RuxPublisherEndpoint::~RuxPublisherEndpoint() = default;

void RuxPublisherEndpoint::send(zmq::message_t&& payload, double sourceTimestamp, bool dispose, bool notice,
                                const std::string& traceContext) {
  ::tavo::quib::rux::rr::RuxHeader header;
  header.set_typehash(typeHash_);
  header.set_timestamp(sourceTimestamp);
  if (dispose) header.set_dispose(true);
  if (notice) header.set_notice(true);
  if (!traceContext.empty()) header.set_trace(traceContext);
  std::vector<zmq::message_t> frames;
  frames.reserve(3);
  // The topic must be the first frame, since ZeroMQ matches subscriptions against it.
  frames.emplace_back(topic_.data(), topic_.size());
  {
    // Sequence numbers in queueing order.
    std::lock_guard<std::mutex> lock(sequenceMutex_);
    // Numbered before queueing, so a sample dropped later leaves a gap in the sequence.
    header.set_sampleseq(++sequence_);
    const std::string headerBytes = header.SerializeAsString();
    frames.emplace_back(headerBytes.data(), headerBytes.size());
    frames.push_back(std::move(payload));
    socket_->send(std::move(frames), notice || dispose);
  }
}

// Counts the drops of the whole shared socket, other endpoints' samples included.
std::uint64_t RuxPublisherEndpoint::getDroppedCount() const { return socket_->getDroppedCount(); }

}  // namespace ps
}  // namespace quib
}  // namespace tavo
