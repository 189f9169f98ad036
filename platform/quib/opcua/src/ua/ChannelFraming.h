#ifndef QUIB_OPCUA_UA_CHANNEL_FRAMING_H
#define QUIB_OPCUA_UA_CHANNEL_FRAMING_H

#include "Transport.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// Sequence number that follows `current` (wraps below 1024 after 4294966271).
std::uint32_t nextSequenceNumber(std::uint32_t current);

// What the peer accepts per message.
struct SendLimits {
  std::uint32_t chunkSize = 65536;          // the server's ReceiveBufferSize
  std::uint32_t maxMessageSize = 0;         // 0: no limit
  std::uint32_t maxChunkCount = 0;          // 0: no limit
  std::uint32_t maxRequestMessageSize = 0;  // the session's; 0: no limit
};

// Cuts messages into chunks of policy None: channel id, security header (asymmetric for OPN,
// the token id otherwise), sequence number, request id, body part. Not thread-safe.
class ChannelWriter {
 public:
  void setChannel(std::uint32_t channelId, std::uint32_t tokenId) {
    channelId_ = channelId;
    tokenId_ = tokenId;
  }
  void setTokenId(std::uint32_t tokenId) { tokenId_ = tokenId; }
  void reset(std::uint32_t firstSequenceNumber = 1);

  // The chunks of one message of `type` (OpenChannel, Message, CloseChannel). A message the
  // limits do not admit throws UaError BadRequestTooLarge and uses no sequence number.
  std::vector<Bytes> frame(MessageType type, std::uint32_t requestId, const Bytes& body, const SendLimits& limits);

 private:
  std::uint32_t channelId_ = 0;
  std::uint32_t tokenId_ = 0;
  std::uint32_t nextSequence_ = 1;
};

struct ReceivedChunk {
  MessageType type = MessageType::Message;
  ChunkType chunkType = ChunkType::Final;
  std::uint32_t tokenId = 0;  // MSG and CLO
  std::uint32_t requestId = 0;
  Bytes payload;
};

// Reads the channel headers of OPN, MSG and CLO chunks and checks them: policy None, the
// channel id once known, sequence numbers without a gap. Violations throw UaError
// (BadSecurityPolicyRejected, BadSecureChannelIdInvalid, BadSequenceNumberInvalid,
// BadDecodingError for a chunk shorter than its headers). The token is the caller's to check.
class ChannelReader {
 public:
  void reset();
  void setChannelId(std::uint32_t channelId) { channelId_ = channelId; }
  // `chunk` holds the whole chunk, header included.
  ReceivedChunk parse(const ChunkHeader& header, const Bytes& chunk);

 private:
  std::optional<std::uint32_t> channelId_;
  std::optional<std::uint32_t> lastSequence_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
