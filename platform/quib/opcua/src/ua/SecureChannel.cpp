/*
 * Tracks the state and security tokens of one channel, and frames and reads its chunks.
 * openRequest comes first, then opened records the server's token, which frame puts on later
 * messages and checkToken accepts until it expires. Older tokens stay in the list beside the
 * current one, so responses sent under them still pass. The mutex guards the state, the tokens,
 * the channel id and the reader.
 */
#include "SecureChannel.h"

#include <algorithm>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

SecureChannel::SecureChannel(std::uint32_t requestedLifetimeMs) : requestedLifetimeMs_(requestedLifetimeMs) {}

OpenSecureChannelRequest SecureChannel::openRequest(SecurityTokenRequestType type, std::uint32_t requestHandle) {
  OpenSecureChannelRequest request;
  request.requestHeader.timestamp = dateTimeNow();
  request.requestHeader.requestHandle = requestHandle;
  request.requestType = type;
  request.securityMode = MessageSecurityMode::None;
  request.requestedLifetime = requestedLifetimeMs_;
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaving Open also makes renewAt return the maximum time, so no second renewal falls due while
  // this one is pending.
  state_ = type == SecurityTokenRequestType::Renew ? State::Renewing : State::Opening;
  return request;
}

void SecureChannel::opened(const ChannelSecurityToken& token, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked before anything changes, so a refused token leaves the channel as it was.
  if (channelId_ && token.channelId != *channelId_) {
    throw UaError(status::BadSecureChannelIdInvalid, "token of another secure channel");
  }
  if (!channelId_) {
    channelId_ = token.channelId;
    reader_.setChannelId(token.channelId);
  }
  // A revised lifetime of 0 falls back to the requested one. A lifetime of 3600000 ms sets the
  // renewal 2700000 ms from `now`.
  const auto lifetime =
      std::chrono::milliseconds(token.revisedLifetime != 0 ? token.revisedLifetime : requestedLifetimeMs_);
  // Expired tokens are removed when a new one arrives; in between they stay in the list, and
  // checkToken tests the time itself.
  tokens_.erase(std::remove_if(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.expiresAt <= now; }),
                tokens_.end());
  tokens_.push_back({token.tokenId, now + lifetime});
  renewAt_ = now + lifetime * 3 / 4;
  state_ = State::Open;
}

CloseSecureChannelRequest SecureChannel::closeRequest(std::uint32_t requestHandle) {
  CloseSecureChannelRequest request;
  request.requestHeader.timestamp = dateTimeNow();
  request.requestHeader.requestHandle = requestHandle;
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::Closed;
  return request;
}

SecureChannel::State SecureChannel::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

SecureChannel::Clock::time_point SecureChannel::renewAt() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Open ? renewAt_ : Clock::time_point::max();
}

SecureChannel::Clock::time_point SecureChannel::expiresAt() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_.empty() ? Clock::time_point::max() : tokens_.back().expiresAt;
}

std::uint32_t SecureChannel::currentToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_.empty() ? 0 : tokens_.back().id;
}

SecureChannel::Framed SecureChannel::frame(MessageType type, std::uint32_t requestId, const Bytes& body,
                                           const SendLimits& limits) {
  Framed framed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    framed.tokenId = tokens_.empty() ? 0 : tokens_.back().id;
    // Before the first token arrives, both the channel id and the token id are 0.
    writer_.setChannel(channelId_.value_or(0), framed.tokenId);
  }
  // Runs outside the lock, so framing a large body does not hold up the reading thread; the writer
  // belongs to the sending thread alone.
  framed.chunks = writer_.frame(type, requestId, body, limits);
  return framed;
}

ReceivedChunk SecureChannel::read(const ChunkHeader& header, const Bytes& chunk) {
  // opened sets the reader's channel id under the same lock.
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_.parse(header, chunk);
}

void SecureChannel::checkToken(std::uint32_t tokenId, std::optional<std::uint32_t> sentWith,
                               Clock::time_point now) const {
  // Passes even for an expired token. An empty `sentWith` never compares equal, so the list
  // decides then.
  if (sentWith == tokenId) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const bool holds =
      std::any_of(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.id == tokenId && t.expiresAt > now; });
  if (!holds) {
    throw UaError(status::BadSecureChannelTokenUnknown, "security token " + std::to_string(tokenId));
  }
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
