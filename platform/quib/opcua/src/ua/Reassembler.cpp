/*
 * Joins response chunks by request id into whole messages while limiting what is held. A chunk is
 * first tested against requests already failed or no longer awaited, then for abort, and only then
 * collected. Going over a per-message limit fails that one request through the returned message,
 * while going over the limits shared by all responses throws. The count of held bytes must change
 * with each step that adds or removes a partial body.
 */
#include "Reassembler.h"

#include <limits>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// The body stays null; a set `failure` marks the result as failed.
ReceivedMessage failed(const ReceivedChunk& chunk, TransportFailure failure) {
  ReceivedMessage message;
  message.type = chunk.type;
  message.requestId = chunk.requestId;
  message.failure = std::move(failure);
  return message;
}

TransportFailure tooLarge(std::uint32_t limit, const char* unit) {
  return TransportFailure{status::BadResponseTooLarge,
                          "response over the client's limit of " + std::to_string(limit) + " " + unit};
}

}  // namespace

Reassembler::Reassembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount, std::size_t maxOpen,
                         std::size_t maxHeldBytes)
    : maxMessageSize_(maxMessageSize),
      maxChunkCount_(maxChunkCount),
      maxOpen_(maxOpen),
      maxHeldBytes_(maxHeldBytes != 0     ? maxHeldBytes
                    : maxMessageSize != 0 ? 2 * static_cast<std::size_t>(maxMessageSize)
                                          : std::numeric_limits<std::size_t>::max()) {}

void Reassembler::drop(std::uint32_t requestId) {
  auto it = open_.find(requestId);
  if (it != open_.end()) {
    // The size must be taken off before erase destroys the body. An id with nothing held is left
    // alone.
    held_ -= it->second.body.size();
    open_.erase(it);
  }
}

std::optional<ReceivedMessage> Reassembler::add(ReceivedChunk&& chunk, bool awaited) {
  const std::uint32_t id = chunk.requestId;
  const bool last = chunk.chunkType != ChunkType::Intermediate;
  // Must come before the `awaited` test: that path returns without clearing the id from dropping_,
  // and a later response with the same id would be discarded.
  if (discards(id)) {  // its request has failed: it no longer waits
    if (last) {
      dropping_.erase(id);
    }
    return std::nullopt;
  }
  if (!awaited) {
    drop(id);
    return std::nullopt;
  }
  if (chunk.chunkType == ChunkType::Abort) {
    drop(id);
    return failed(chunk, parseFailure(chunk.payload));
  }
  auto it = open_.find(id);
  // Never enters open_, so it passes even when maxOpen responses are in collection, and its
  // payload is moved, not copied.
  if (it == open_.end() && last) {  // a message of one chunk
    if (maxMessageSize_ != 0 && chunk.payload.size() > maxMessageSize_) {
      return failed(chunk, tooLarge(maxMessageSize_, "bytes"));
    }
    ReceivedMessage message;
    message.type = chunk.type;
    message.requestId = id;
    message.body = std::make_shared<const Bytes>(std::move(chunk.payload));
    return message;
  }
  if (it == open_.end()) {
    if (open_.size() >= maxOpen_) {
      throw UaError(status::BadTcpMessageTooLarge,
                    "more than " + std::to_string(maxOpen_) + " partial responses held at once");
    }
    it = open_.emplace(id, Open{}).first;
  }
  Open& collecting = it->second;
  ++collecting.chunks;
  std::optional<TransportFailure> over;
  // The current chunk counts, even a final one: with a limit of 2, the third chunk fails the
  // request. A limit of 0 means none.
  if (maxChunkCount_ != 0 && collecting.chunks > maxChunkCount_) {
    over = tooLarge(maxChunkCount_, "chunks");
  } else if (maxMessageSize_ != 0 && collecting.body.size() + chunk.payload.size() > maxMessageSize_) {
    over = tooLarge(maxMessageSize_, "bytes");
  }
  if (over) {
    drop(id);
    // If the chunk over the limit is the last one, nothing more will come to clear the id, so it
    // is not remembered.
    if (!last) {
      dropping_.insert(id);
    }
    return failed(chunk, std::move(*over));
  }
  if (!last) {
    // Final chunks skip this test, as their message leaves at once. With a bound of 2000 and 1800
    // held, an intermediate chunk of 300 throws.
    if (held_ + chunk.payload.size() > maxHeldBytes_) {
      throw UaError(status::BadTcpMessageTooLarge,
                    "partial responses hold more than " + std::to_string(maxHeldBytes_) + " bytes");
    }
    held_ += chunk.payload.size();
    collecting.body.insert(collecting.body.end(), chunk.payload.begin(), chunk.payload.end());
    return std::nullopt;
  }
  ReceivedMessage message;
  message.type = chunk.type;
  message.requestId = id;
  // Taken off before the final payload is added, because held_ never counted that payload and
  // would wrap below zero.
  held_ -= collecting.body.size();
  collecting.body.insert(collecting.body.end(), chunk.payload.begin(), chunk.payload.end());
  message.body = std::make_shared<const Bytes>(std::move(collecting.body));
  open_.erase(it);
  return message;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
