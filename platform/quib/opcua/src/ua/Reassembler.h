#ifndef QUIB_OPCUA_UA_REASSEMBLER_H
#define QUIB_OPCUA_UA_REASSEMBLER_H

#include "SecureChannel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A whole message, or the failure of its request (abort chunk, too large).
struct ReceivedMessage {
  std::string type;
  std::uint32_t requestId = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> body;
  std::optional<TransportFailure> failure;
};

// Collects 'C' chunks per request id until 'F'. An 'A' chunk fails its request; a message
// past the limits fails with BadResponseTooLarge and its further chunks are dropped. More than
// `maxOpen` messages collected at once is a FramingError.
class Reassembler {
 public:
  Reassembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount, std::size_t maxOpen = 16);
  std::optional<ReceivedMessage> add(ReceivedChunk&& chunk);
  void clear();

 private:
  struct Open {
    std::vector<std::uint8_t> body;
    std::uint32_t chunks = 0;
  };
  std::uint32_t maxMessageSize_;
  std::uint32_t maxChunkCount_;
  std::size_t maxOpen_;
  std::map<std::uint32_t, Open> open_;
  std::set<std::uint32_t> dropping_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
