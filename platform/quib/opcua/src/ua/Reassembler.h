#ifndef QUIB_OPCUA_UA_REASSEMBLER_H
#define QUIB_OPCUA_UA_REASSEMBLER_H

#include "ChannelFraming.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A whole message, or the failure of its request (abort chunk, too large).
struct ReceivedMessage {
  MessageType type = MessageType::Message;
  std::uint32_t requestId = 0;
  std::shared_ptr<const Bytes> body;
  std::optional<TransportFailure> failure;
};

// Puts the chunks of each response together until its final chunk, holding a bounded amount:
// - a response past maxChunkCount or maxMessageSize fails its request at once with
//   BadResponseTooLarge naming the limit ("response over the client's limit of 4096 chunks",
//   "... of 67108864 bytes"). Its further chunks are dropped quietly up to its final or abort
//   chunk, though its request no longer waits. The channel stays usable: such a server kept
//   the framing and the sequence, only the message is more than we hold (a server that keeps
//   to our limits aborts it itself), and closing would fail every other request in flight;
// - chunks of any other request that is not awaited (never sent, or given up) are dropped at
//   once, with what was held for it;
// - more than maxOpen responses in collection, or more than maxHeldBytes held in all, throw
//   UaError BadTcpMessageTooLarge: the connection must be dropped.
// An abort chunk fails its request with the chunk's status and reason.
class Reassembler {
 public:
  static constexpr std::size_t DEFAULT_MAX_OPEN = 16;

  // maxHeldBytes 0: twice maxMessageSize (no bound when that is 0).
  Reassembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount, std::size_t maxOpen = DEFAULT_MAX_OPEN,
              std::size_t maxHeldBytes = 0);
  // `awaited`: whether the chunk's request still waits for its response.
  std::optional<ReceivedMessage> add(ReceivedChunk&& chunk, bool awaited);
  // Whether the request's response failed over the limits and its further chunks are dropped.
  bool discards(std::uint32_t requestId) const { return dropping_.count(requestId) != 0; }
  // Bytes of the responses in collection.
  std::size_t heldBytes() const { return held_; }

 private:
  struct Open {
    Bytes body;
    std::uint32_t chunks = 0;
  };
  void drop(std::uint32_t requestId);

  std::uint32_t maxMessageSize_;
  std::uint32_t maxChunkCount_;
  std::size_t maxOpen_;
  std::size_t maxHeldBytes_;
  std::size_t held_ = 0;
  std::map<std::uint32_t, Open> open_;
  std::set<std::uint32_t> dropping_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
