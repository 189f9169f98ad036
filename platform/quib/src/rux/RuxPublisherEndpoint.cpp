#include <quib/rux/RuxPublisherEndpoint.h>

#include <quib/rux/RuxQuib.h>

#include "rux.pb.h"

#include <vector>

#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace ps {
namespace {
constexpr int LINGER_MS = 1000;  // unsent samples go out after close (the context never ends)
}

RuxPubSocket::RuxPubSocket(zmq::context_t& context, const network::uri& uri, const QuibProperties& properties)
    : socket(context, zmq::socket_type::pub) {
  socket.set(zmq::sockopt::linger, LINGER_MS);
  socket.set(zmq::sockopt::sndhwm, getQuibProperty<int>(properties, "rux.ps.sndHwm", 1000));
  rux_detail::bindTo(socket, uri);
}

RuxPublisherEndpoint::RuxPublisherEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri,
                                           std::uint32_t typeHash, const QuibProperties& properties)
    : socket_(quib->getPubSocket(uri, properties)), topic_(uri.path()), typeHash_(typeHash) {}

RuxPublisherEndpoint::~RuxPublisherEndpoint() = default;

bool RuxPublisherEndpoint::send(zmq::message_t&& payload, double sourceTimestamp, bool dispose,
                                const std::string& traceContext) {
  ::tavo::quib::rux::rr::RuxHeader header;
  header.set_typehash(typeHash_);
  header.set_timestamp(sourceTimestamp);
  if (dispose) header.set_dispose(true);
  if (!traceContext.empty()) header.set_trace(traceContext);
  std::lock_guard<std::mutex> lock(socket_->mutex);
  header.set_sampleseq(++sequence_);
  const std::string headerBytes = header.SerializeAsString();
  std::vector<zmq::message_t> frames;
  frames.reserve(3);
  frames.emplace_back(topic_.data(), topic_.size());
  frames.emplace_back(headerBytes.data(), headerBytes.size());
  frames.push_back(std::move(payload));
  return rux_detail::sendMultipart(socket_->socket, frames);
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo
