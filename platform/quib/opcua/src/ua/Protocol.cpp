/*
 * Maps the codes of a chunk header to enum values, and message types back to their codes, through
 * a table indexed by the enum's value.
 */
#include "Protocol.h"

#include <cstring>
#include <iterator>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// In the order of MessageType.
const char* const MESSAGE_TYPE_CODES[] = {"HEL", "ACK", "ERR", "OPN", "MSG", "CLO"};

}  // namespace

const char* messageTypeCode(MessageType type) { return MESSAGE_TYPE_CODES[static_cast<std::size_t>(type)]; }

// Reads three bytes from `code`, which needs no terminator. The index of the match is the enum
// value, so the table and MessageType must change together.
std::optional<MessageType> messageTypeOf(const std::uint8_t* code) {
  for (std::size_t i = 0; i < std::size(MESSAGE_TYPE_CODES); ++i) {
    if (std::memcmp(code, MESSAGE_TYPE_CODES[i], 3) == 0) {
      return static_cast<MessageType>(i);
    }
  }
  return std::nullopt;
}

// Compares before converting, so an unknown byte does not become a ChunkType.
std::optional<ChunkType> chunkTypeOf(std::uint8_t code) {
  for (ChunkType type : {ChunkType::Final, ChunkType::Intermediate, ChunkType::Abort}) {
    if (code == static_cast<std::uint8_t>(type)) {
      return type;
    }
  }
  return std::nullopt;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
