/*
 * Builds the requests that open, keep alive and close an anonymous OPC UA session, and takes over
 * what the server's answers settle. The order is createRequest, created with the answer, then
 * activated with the answer to the request that created returned. From created on, header() stamps
 * the server's token on requests and moves the keep-alive deadline. Nothing is sent here: the
 * caller does the transport and passes in the time. The free functions pick the endpoint and word
 * the error when none fits.
 */
#include "Session.h"

#include <unistd.h>

#include <algorithm>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// An absent or empty profile counts as binary; only a different, non-empty URI rules the endpoint
// out.
bool isBinary(const EndpointDescription& e) {
  return !e.transportProfileUri || e.transportProfileUri->empty() || *e.transportProfileUri == BINARY_TRANSPORT_PROFILE;
}

// Mode and policy must both say None. An absent policy URI compares unequal to the string and is
// rejected, unlike an absent transport profile.
bool isSecurityNone(const EndpointDescription& e) {
  return e.securityMode == MessageSecurityMode::None && e.securityPolicyUri == std::string(SECURITY_POLICY_NONE) &&
         isBinary(e);
}

std::string modeName(MessageSecurityMode mode) {
  switch (mode) {
    case MessageSecurityMode::None:
      return "None";
    case MessageSecurityMode::Sign:
      return "Sign";
    case MessageSecurityMode::SignAndEncrypt:
      return "SignAndEncrypt";
    default:
      // The mode is decoded from the server's answer, so values outside the three named ones need
      // a text too.
      return "Invalid";
  }
}

// What the endpoints offer, each kind once, in the order listed: "its endpoints: Sign,
// SignAndEncrypt", "... None over another transport", or "it lists no endpoints".
std::string endpointsOffered(const std::vector<EndpointDescription>& endpoints) {
  std::vector<std::string> kinds;  // at most eight: four modes, over UA-TCP or not
  for (const EndpointDescription& e : endpoints) {
    const std::string kind = modeName(e.securityMode) + (isBinary(e) ? "" : " over another transport");
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
      kinds.push_back(kind);
    }
  }
  if (kinds.empty()) {
    return "it lists no endpoints";
  }
  std::string text = "its endpoints: ";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    text += (i == 0 ? "" : ", ") + kinds[i];
  }
  return text;
}

// The anonymous policy id of the first endpoint of security None over UA-TCP binary that has
// one. Throws UaError BadSecurityModeRejected when the server offers no such endpoint,
// BadIdentityTokenInvalid when none of them takes anonymous users.
std::string anonymousPolicy(const std::vector<EndpointDescription>& endpoints) {
  // Tells the two failures apart: no usable endpoint at all, or usable ones without anonymous
  // login. An endpoint lacking an anonymous policy does not end the search.
  bool noneOffered = false;
  for (const EndpointDescription& e : endpoints) {
    if (!isSecurityNone(e)) {
      continue;
    }
    noneOffered = true;
    for (const UserTokenPolicy& p : e.userIdentityTokens) {
      if (p.tokenType == UserTokenType::Anonymous) {
        // A policy without an id is sent back as an empty string, not as an absent one.
        return p.policyId.value_or(std::string());
      }
    }
  }
  if (!noneOffered) {
    throw UaError(status::BadSecurityModeRejected,
                  "no endpoint of security None over UA-TCP (" + endpointsOffered(endpoints) + ")");
  }
  throw UaError(status::BadIdentityTokenInvalid, "no anonymous endpoint of security None");
}

}  // namespace

// keepAliveIdle_ reads settings_, not the moved-from parameter. This relies on settings_ being
// declared first in the class.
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
  // Stored before anonymousPolicy can throw, so header() can still address the session that the
  // server has already created.
  authenticationToken_ = response.authenticationToken;
  maxRequestMessageSize_ = response.maxRequestMessageSize;
  // A timeout that is not positive falls back to the requested one. A third of it leaves room for
  // a late keep-alive: 9000 ms gives 3000 ms, while 60000 ms gives 20000 ms, which the default
  // maximum cuts to 5000 ms.
  const double revised =
      response.revisedSessionTimeout > 0 ? response.revisedSessionTimeout : settings_.requestedTimeoutMs;
  keepAliveIdle_ =
      std::min(settings_.keepAliveMaxIdle, std::chrono::milliseconds(static_cast<std::int64_t>(revised / 3)));
  ActivateSessionRequest activate;
  activate.userIdentityToken = toExtensionObject(AnonymousIdentityToken{anonymousPolicy(response.serverEndpoints)});
  return activate;
}

// Looks at the service result alone; the results list of the response is not examined.
void Session::activated(const ActivateSessionResponse& response) const {
  if (response.responseHeader.serviceResult != STATUS_GOOD) {
    throw UaError(response.responseHeader.serviceResult, "session not activated");
  }
}

RequestHeader Session::header(std::uint32_t requestHandle, std::uint32_t timeoutHint, Clock::time_point now) {
  // The keep-alive clock restarts when the header is built, not when an answer arrives. It runs on
  // the steady clock, apart from the wall-clock timestamp below. Before created() the token is
  // still the default one.
  lastRequest_ = now;
  RequestHeader header;
  header.authenticationToken = authenticationToken_;
  header.timestamp = dateTimeNow();
  header.requestHandle = requestHandle;
  header.timeoutHint = timeoutHint;
  return header;
}

// Reads the server's current time, a standard node in namespace 0, so no knowledge of the server's
// own address space is needed.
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
