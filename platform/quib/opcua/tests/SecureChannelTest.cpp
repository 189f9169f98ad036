// The secure channel (its states, renewal time, tokens) and the session (header, keep-alive
// clock, activation) as units, without a socket.
#include "ua/SecureChannel.h"
#include "ua/Session.h"

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Successive tokens share channel id 5 by default, as renewals of one channel must; passing
// another id makes a token that opened() rejects.
ChannelSecurityToken token(std::uint32_t id, std::uint32_t lifetimeMs, std::uint32_t channel = 5) {
  return {channel, id, 0, lifetimeMs};
}

// The token id a framed message carries.
std::uint32_t tokenOf(const Bytes& chunk) {
  // Little-endian, after the 8-byte message header and the 4-byte channel id: bytes 01 00 00 00
  // give 1. The top byte is widened to unsigned before its shift, so that a value of 0x80 or more
  // does not reach the sign bit of an int.
  return chunk[12] | chunk[13] << 8 | chunk[14] << 16 | static_cast<std::uint32_t>(chunk[15]) << 24;
}

TEST(UaSecureChannel, IsOpenedRenewedAndClosed) {
  SecureChannel channel(600000);
  const auto t0 = Clock::now();
  EXPECT_EQ(channel.openRequest(SecurityTokenRequestType::Issue, 1).requestedLifetime, 600000u);
  EXPECT_EQ(channel.state(), SecureChannel::State::Opening);
  EXPECT_EQ(channel.renewAt(), Clock::time_point::max());

  channel.opened(token(1, 4000), t0);
  EXPECT_EQ(channel.state(), SecureChannel::State::Open);
  EXPECT_EQ(channel.renewAt(), t0 + 3000ms);  // at 75 % of the lifetime
  EXPECT_EQ(channel.expiresAt(), t0 + 4000ms);
  const SecureChannel::Framed first = channel.frame(MessageType::Message, 7, Bytes(10), SendLimits{});
  EXPECT_EQ(first.tokenId, 1u);
  EXPECT_EQ(tokenOf(first.chunks[0]), 1u);

  EXPECT_EQ(channel.openRequest(SecurityTokenRequestType::Renew, 2).requestType, SecurityTokenRequestType::Renew);
  EXPECT_EQ(channel.state(), SecureChannel::State::Renewing);
  EXPECT_EQ(channel.renewAt(), Clock::time_point::max());                                  // one renewal at a time
  EXPECT_EQ(channel.frame(MessageType::Message, 8, Bytes(10), SendLimits{}).tokenId, 1u);  // until answered
  channel.opened(token(2, 0), t0 + 3000ms);  // no lifetime given: the requested one
  EXPECT_EQ(channel.state(), SecureChannel::State::Open);
  // The fallback lifetime is the 600000 ms asked for in openRequest(); 75 % of it is 450000 ms,
  // counted from the time given to opened(), not from the first token.
  EXPECT_EQ(channel.renewAt(), t0 + 3000ms + 450000ms);
  EXPECT_EQ(channel.frame(MessageType::Message, 9, Bytes(10), SendLimits{}).tokenId, 2u);

  // A token naming channel 6 cannot renew channel 5, so opened() throws instead of adopting it.
  EXPECT_THROW(channel.opened(token(3, 4000, /*channel*/ 6), t0), UaError);
  channel.closeRequest(10);
  EXPECT_EQ(channel.state(), SecureChannel::State::Closed);
}

TEST(UaSecureChannel, TokensHoldUntilTheyExpireOrForTheirOwnRequests) {
  SecureChannel channel(600000);
  const auto t0 = Clock::now();
  channel.openRequest(SecurityTokenRequestType::Issue, 1);
  channel.opened(token(1, 4000), t0);
  // The tokens end at t0 + 4000, 3400 and 3700 ms, so the oldest outlives both later ones and
  // opening a new token must not discard those before it.
  channel.opened(token(2, 400), t0 + 3000ms);
  channel.opened(token(3, 400), t0 + 3300ms);
  struct Case {
    std::string name;
    std::uint32_t tokenId;
    // The token the answered request was sent with; empty when the message belongs to no request.
    std::optional<std::uint32_t> sentWith;
    Clock::time_point at;
    bool holds;
  };
  // A token holds while its lifetime runs or when it equals sentWith. Token 1 is refused at
  // exactly t0 + 4000 ms, so the end is outside the lifetime, yet it passes at t0 + 9000 ms for a
  // request sent with it. Token 2 ended at t0 + 3400 ms and has no request to carry it at 3500.
  const std::vector<Case> cases = {
      {"the current token", 3, 3, t0 + 3400ms, true},
      {"a token two renewals old within its lifetime", 1, 3, t0 + 3400ms, true},
      {"the same token after its lifetime", 1, 3, t0 + 4000ms, false},
      {"the token of the request answered, after its lifetime", 1, 1, t0 + 9000ms, true},
      {"a token of no request and no longer held", 2, std::nullopt, t0 + 3500ms, false},
      {"a token the channel never had", 99, 3, t0 + 3400ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.holds) {
      EXPECT_NO_THROW(channel.checkToken(c.tokenId, c.sentWith, c.at));
    } else {
      try {
        channel.checkToken(c.tokenId, c.sentWith, c.at);
        ADD_FAILURE() << "held";
      } catch (const UaError& e) {
        EXPECT_EQ(e.status(), status::BadSecureChannelTokenUnknown);
      }
    }
  }
}

TEST(UaSessionUnit, KeepAliveFallsDueOnTheSessionsOwnClock) {
  Session session({"opc.tcp://127.0.0.1:4840", 60000, 1 << 20, 5000ms});
  EXPECT_EQ(session.createRequest().requestedSessionTimeout, 60000);
  CreateSessionResponse created;
  created.revisedSessionTimeout = 9000;  // a third of it: 3 s, below the 5 s at most
  created.authenticationToken.encoded = {0x05, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAB};
  created.maxRequestMessageSize = 4096;
  EndpointDescription none;
  none.securityPolicyUri = std::string(SECURITY_POLICY_NONE);
  UserTokenPolicy anonymous;
  anonymous.policyId = std::string("open");
  none.userIdentityTokens = {anonymous};
  created.serverEndpoints = {none};
  // created() takes the token, time-out and size limit from the response, and picks the policy id
  // for activation from its endpoint list.
  const ActivateSessionRequest activate = session.created(created);
  EXPECT_EQ(fromExtensionObject<AnonymousIdentityToken>(activate.userIdentityToken).policyId, "open");
  EXPECT_EQ(session.maxRequestMessageSize(), 4096u);

  const auto t0 = Clock::now();
  const RequestHeader header = session.header(12, 1500, t0);
  EXPECT_EQ(header.authenticationToken.encoded, created.authenticationToken.encoded);
  EXPECT_EQ(header.requestHandle, 12u);
  EXPECT_EQ(header.timeoutHint, 1500u);
  EXPECT_EQ(session.keepAliveDue(), t0 + 3000ms);
  // header() moves the due time as a side effect: 2000 ms plus the 3000 ms interval gives 5000.
  session.header(13, 0, t0 + 2000ms);  // any request of the session restarts the clock
  EXPECT_EQ(session.keepAliveDue(), t0 + 5000ms);
  EXPECT_EQ(Session::keepAliveRequest().nodesToRead.at(0).nodeId, NodeId::numericId(0, SERVER_CURRENT_TIME));

  ActivateSessionResponse refused;
  refused.responseHeader.serviceResult = status::BadIdentityTokenInvalid;
  try {
    session.activated(refused);
    ADD_FAILURE() << "activated";
  } catch (const UaError& e) {
    EXPECT_EQ(e.status(), status::BadIdentityTokenInvalid);
  }
  EXPECT_NO_THROW(session.activated(ActivateSessionResponse{}));
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
