#include "Session.h"

#include <unistd.h>

#include <algorithm>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// The anonymous policy id of the first endpoint with security None over UA-TCP binary.
std::optional<std::string> anonymousPolicy(const std::vector<EndpointDescription>& endpoints) {
  for (const EndpointDescription& e : endpoints) {
    const bool none =
        e.securityMode == MessageSecurityMode::None && e.securityPolicyUri == std::string(SECURITY_POLICY_NONE);
    const bool binary =
        !e.transportProfileUri || e.transportProfileUri->empty() || *e.transportProfileUri == BINARY_TRANSPORT_PROFILE;
    if (!none || !binary) {
      continue;
    }
    for (const UserTokenPolicy& p : e.userIdentityTokens) {
      if (p.tokenType == UserTokenType::Anonymous) {
        return p.policyId.value_or(std::string());
      }
    }
  }
  return std::nullopt;
}

}  // namespace

Session::Session(Settings settings) : settings_(std::move(settings)), keepAliveIdle_(settings_.keepAliveMaxIdle) {}

CreateSessionRequest Session::createRequest() const {
  CreateSessionRequest create;
  create.clientDescription.applicationUri = std::string("urn:quib:opcua:client");
  create.clientDescription.applicationName.text = std::string("quib-opcua");
  create.clientDescription.applicationType = ApplicationType::Client;
  create.endpointUrl = settings_.endpointUrl;
  create.sessionName = "quib-opcua " + std::to_string(::getpid());
  create.requestedSessionTimeout = settings_.requestedTimeoutMs;
  create.maxResponseMessageSize = settings_.maxResponseMessageSize;
  return create;
}

ActivateSessionRequest Session::created(const CreateSessionResponse& response) {
  authenticationToken_ = response.authenticationToken;
  maxRequestMessageSize_ = response.maxRequestMessageSize;
  const double revised =
      response.revisedSessionTimeout > 0 ? response.revisedSessionTimeout : settings_.requestedTimeoutMs;
  keepAliveIdle_ =
      std::min(settings_.keepAliveMaxIdle, std::chrono::milliseconds(static_cast<std::int64_t>(revised / 3)));
  const std::optional<std::string> policy = anonymousPolicy(response.serverEndpoints);
  if (!policy) {
    throw UaError(status::BadIdentityTokenInvalid, "no anonymous endpoint of security None");
  }
  ActivateSessionRequest activate;
  activate.userIdentityToken = toExtensionObject(AnonymousIdentityToken{*policy});
  return activate;
}

void Session::activated(const ActivateSessionResponse& response) const {
  if (response.responseHeader.serviceResult != STATUS_GOOD) {
    throw UaError(response.responseHeader.serviceResult, "session not activated");
  }
}

RequestHeader Session::header(std::uint32_t requestHandle, std::uint32_t timeoutHint, Clock::time_point now) {
  lastRequest_ = now;
  RequestHeader header;
  header.authenticationToken = authenticationToken_;
  header.timestamp = dateTimeNow();
  header.requestHandle = requestHandle;
  header.timeoutHint = timeoutHint;
  return header;
}

ReadRequest Session::keepAliveRequest() {
  ReadRequest read;
  read.nodesToRead.push_back({NodeId::numericId(0, SERVER_CURRENT_TIME), ATTRIBUTE_VALUE, std::nullopt, {}});
  return read;
}

CloseSessionRequest Session::closeRequest() { return CloseSessionRequest{{}, true}; }

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
