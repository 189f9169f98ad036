#include "Reassembler.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

Reassembler::Reassembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount, std::size_t maxOpen)
    : maxMessageSize_(maxMessageSize), maxChunkCount_(maxChunkCount), maxOpen_(maxOpen) {}

void Reassembler::clear() {
  open_.clear();
  dropping_.clear();
}

std::optional<ReceivedMessage> Reassembler::add(ReceivedChunk&& chunk) {
  const std::uint32_t id = chunk.requestId;
  const bool last = chunk.chunkType != 'C';
  if (dropping_.count(id) != 0) {
    if (last) {
      dropping_.erase(id);
    }
    return std::nullopt;
  }
  ReceivedMessage message;
  message.type = chunk.type;
  message.requestId = id;
  if (chunk.chunkType == 'A') {
    open_.erase(id);
    message.failure = parseFailure(chunk.payload);
    return message;
  }
  auto it = open_.find(id);
  if (it == open_.end()) {
    if (last) {
      if (maxMessageSize_ != 0 && chunk.payload.size() > maxMessageSize_) {
        message.failure = TransportFailure{status::BadResponseTooLarge, "response too large"};
        return message;
      }
      message.body = std::make_shared<const std::vector<std::uint8_t>>(std::move(chunk.payload));
      return message;
    }
    if (open_.size() >= maxOpen_) {
      throw FramingError("more than " + std::to_string(maxOpen_) + " messages in reassembly");
    }
    it = open_.emplace(id, Open{}).first;
  }
  Open& collecting = it->second;
  ++collecting.chunks;
  if ((maxChunkCount_ != 0 && collecting.chunks > maxChunkCount_) ||
      (maxMessageSize_ != 0 && collecting.body.size() + chunk.payload.size() > maxMessageSize_)) {
    open_.erase(it);
    if (!last) {
      dropping_.insert(id);
    }
    message.failure = TransportFailure{status::BadResponseTooLarge, "response too large"};
    return message;
  }
  collecting.body.insert(collecting.body.end(), chunk.payload.begin(), chunk.payload.end());
  if (!last) {
    return std::nullopt;
  }
  message.body = std::make_shared<const std::vector<std::uint8_t>>(std::move(collecting.body));
  open_.erase(it);
  return message;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
