#ifndef QUIB_OPCUA_UA_SESSION_H
#define QUIB_OPCUA_UA_SESSION_H

#include "Services.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The anonymous session of one connection: what CreateSession and ActivateSession send and what
// their answers settle, the RequestHeader of every request (the authentication token copied
// byte for byte), and the session's own keep-alive clock: a keep-alive Read is due after a
// third of the revised session timeout (at most keepAliveMaxIdle) without a request of the
// session; renewals of the secure channel do not count. Not thread-safe.
class Session {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settings {
    std::string endpointUrl;
    double requestedTimeoutMs = 60000;
    std::uint32_t maxResponseMessageSize = 0;
    std::chrono::milliseconds keepAliveMaxIdle{5000};
  };

  explicit Session(Settings settings);

  CreateSessionRequest createRequest() const;
  // Settles CreateSession's answer and returns ActivateSession with the anonymous policy of the
  // first endpoint of security None over UA-TCP binary that has one; throws UaError
  // BadSecurityModeRejected when the server lists no such endpoint (only Sign or
  // SignAndEncrypt), BadIdentityTokenInvalid when none of them takes anonymous users.
  ActivateSessionRequest created(const CreateSessionResponse& response);
  // Throws UaError with a bad service result of ActivateSession's answer.
  void activated(const ActivateSessionResponse& response) const;

  // The header of a request of the session sent at `now`, which restarts the keep-alive clock.
  RequestHeader header(std::uint32_t requestHandle, std::uint32_t timeoutHint, Clock::time_point now);
  Clock::time_point keepAliveDue() const { return lastRequest_ + keepAliveIdle_; }
  static ReadRequest keepAliveRequest();
  static CloseSessionRequest closeRequest();
  // The server's limit for requests (0: none).
  std::uint32_t maxRequestMessageSize() const { return maxRequestMessageSize_; }

 private:
  const Settings settings_;
  RawNodeId authenticationToken_;
  std::chrono::milliseconds keepAliveIdle_;
  std::uint32_t maxRequestMessageSize_ = 0;
  Clock::time_point lastRequest_ = Clock::now();
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
