#ifndef QUIB_OPCUA_UA_SECURE_CHANNEL_H
#define QUIB_OPCUA_UA_SECURE_CHANNEL_H

#include "Transport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

constexpr const char* SECURITY_POLICY_NONE = "http://opcfoundation.org/UA/SecurityPolicy#None";
constexpr std::uint32_t LAST_SEQUENCE_BEFORE_WRAP = 4294966271u;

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
  std::uint32_t channelId() const { return channelId_; }

  // The chunks of one message of `type` ("OPN", "MSG", "CLO"). A message the limits do not
  // admit throws QuibException "BadRequestTooLarge" and uses no sequence number.
  std::vector<std::vector<std::uint8_t>> frame(const char* type, std::uint32_t requestId,
                                               const std::vector<std::uint8_t>& body, const SendLimits& limits);

 private:
  std::uint32_t channelId_ = 0;
  std::uint32_t tokenId_ = 0;
  std::uint32_t nextSequence_ = 1;
};

struct ReceivedChunk {
  std::string type;
  char chunkType = 'F';
  std::uint32_t requestId = 0;
  std::vector<std::uint8_t> payload;
};

// Reads the channel headers of OPN, MSG and CLO chunks and checks them: the channel id once
// known, a token that is the current or the previous one, sequence numbers without a gap.
// Violations throw FramingError.
class ChannelReader {
 public:
  void reset();
  void setChannelId(std::uint32_t channelId) { channelId_ = channelId; }
  void setTokens(std::uint32_t current, std::optional<std::uint32_t> previous) {
    current_ = current;
    previous_ = previous;
  }
  // `chunk` holds the whole chunk, header included.
  ReceivedChunk parse(const ChunkHeader& header, const std::vector<std::uint8_t>& chunk);

 private:
  std::optional<std::uint32_t> channelId_;
  std::uint32_t current_ = 0;
  std::optional<std::uint32_t> previous_;
  std::optional<std::uint32_t> lastSequence_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
