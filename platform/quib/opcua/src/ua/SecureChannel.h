#ifndef QUIB_OPCUA_UA_SECURE_CHANNEL_H
#define QUIB_OPCUA_UA_SECURE_CHANNEL_H

#include "ChannelFraming.h"
#include "Services.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The secure channel of one connection, policy None: issues its security token, renews it at
// 75 % of the token's lifetime, frames what is sent with the current token and reads the
// headers of what arrives. A response may carry any token the server issued on this channel
// that has not expired, or the token its request was sent with (servers answer a long call
// with the token current when it was sent, even once that token has expired).
// One thread sends, another reads; the state is shared under a lock.
class SecureChannel {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State { Opening, Open, Renewing, Closed };

  explicit SecureChannel(std::uint32_t requestedLifetimeMs);

  // The request that issues (state Opening) or renews (Renewing) the token.
  OpenSecureChannelRequest openRequest(SecurityTokenRequestType type, std::uint32_t requestHandle);
  // The server's answer: its token is the current one from now on (state Open). Throws UaError
  // BadSecureChannelIdInvalid for a token of another channel.
  void opened(const ChannelSecurityToken& token, Clock::time_point now);
  // The request that closes the channel (state Closed).
  CloseSecureChannelRequest closeRequest(std::uint32_t requestHandle);

  State state() const;
  // When the current token is to be renewed (never unless Open), and when it expires.
  Clock::time_point renewAt() const;
  Clock::time_point expiresAt() const;
  std::uint32_t currentToken() const;

  // The sending thread: the chunks of a message, with the channel id and the current token.
  struct Framed {
    std::vector<Bytes> chunks;
    std::uint32_t tokenId = 0;
  };
  Framed frame(MessageType type, std::uint32_t requestId, const Bytes& body, const SendLimits& limits);
  // The reading thread: the headers of an OPN, MSG or CLO chunk (ChannelReader::parse).
  ReceivedChunk read(const ChunkHeader& header, const Bytes& chunk);
  // Throws UaError BadSecureChannelTokenUnknown unless `tokenId` is a token of this channel that
  // has not expired, or `sentWith`.
  void checkToken(std::uint32_t tokenId, std::optional<std::uint32_t> sentWith, Clock::time_point now) const;

 private:
  struct Token {
    std::uint32_t id;
    Clock::time_point expiresAt;
  };

  const std::uint32_t requestedLifetimeMs_;
  mutable std::mutex mutex_;
  State state_ = State::Opening;
  std::optional<std::uint32_t> channelId_;
  std::vector<Token> tokens_;  // the current one last
  Clock::time_point renewAt_ = Clock::time_point::max();
  ChannelWriter writer_;  // the sending thread only
  ChannelReader reader_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
