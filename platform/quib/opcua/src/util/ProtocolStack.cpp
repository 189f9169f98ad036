/*
 * Carries one OPC UA connection across two threads. The sending thread says hello, waits for
 * acknowledged(), opens the channel and then sends session requests, each framed by the channel
 * and entered in the request table before it is written. The reading thread takes chunks off the
 * transport, checks them against the table's entries, joins them into messages and reports through
 * the events. The table links the two sides by request id, and the mutex here covers only the
 * handover of the acknowledged limits.
 */
#include "util/ProtocolStack.h"

#include "ua/Reassembler.h"
#include "util/ResponseCheck.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/HandledFailure.h>
#include <quib/util/RateLimitedLog.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// One configured size serves both directions. Outgoing requests are framed by sendLimits_ instead,
// which comes from the server's acknowledgement.
ua::TransportLimits ownLimits(const OpcUaClientSettings& settings) {
  ua::TransportLimits own;
  own.receiveBufferSize = settings.receiveBufferSize;
  own.sendBufferSize = settings.receiveBufferSize;
  own.maxMessageSize = settings.maxMessageSize;
  own.maxChunkCount = settings.maxChunkCount;
  return own;
}

// Clamped because a plain cast would wrap: 5000000000 ms becomes 4294967295, not 705032704, and a
// negative time becomes 0.
std::uint32_t timeoutHint(std::int64_t ms) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// reader_ is declared last in the class, so the thread starts when the other members are built;
// declared earlier, read() could use them unbuilt. The events may fire before this constructor
// returns.
ProtocolStack::ProtocolStack(const std::string& endpoint, const OpcUaClientSettings& settings, ua::TcpSocket socket,
                             RequestTable& requests, Events events)
    : endpoint_(endpoint),
      requests_(requests),
      events_(std::move(events)),
      transport_(std::move(socket), ownLimits(settings)),
      channel_(settings.requestedLifetimeMs),
      session_({endpoint, settings.requestedSessionTimeoutMs, settings.maxMessageSize, settings.keepAliveMaxIdle}),
      reader_([this] { read(); }) {}

ProtocolStack::~ProtocolStack() { stop(); }

void ProtocolStack::stop() {
  // Shut down before joining: the reading thread may be blocked on the socket and would otherwise
  // keep join() waiting. An event handler must not call stop(), since the reading thread cannot
  // join itself.
  transport_.shutdown();
  if (reader_.joinable()) {
    reader_.join();
  }
}

void ProtocolStack::hello() { transport_.hello(endpoint_); }

bool ProtocolStack::acknowledged() const {
  // The lock also makes sendLimits_ visible to a caller that sees true. openChannel(), send() and
  // closeChannel() read those limits without locking, so wait for true before calling them.
  std::lock_guard<std::mutex> lock(mutex_);
  return acknowledged_;
}

void ProtocolStack::openChannel(ua::SecurityTokenRequestType type) {
  const std::uint32_t requestId = requests_.nextId();
  Bytes body;
  ua::Encoder encoder(body);
  ua::encodeMessage(encoder, channel_.openRequest(type, requestId));
  RequestTable::Pending p;
  p.internal = true;
  // Only a renewal gets a deadline, the expiry of the present token. An entry without one is never
  // returned by RequestTable::expire().
  if (type == ua::SecurityTokenRequestType::Renew) {
    p.deadline = channel_.expiresAt();
    p.lossReason = "secure channel renewal unanswered before its token expired";
  }
  // Runs on the reading thread and holds a plain pointer to this stack, so the entry must not be
  // completed after the stack is destroyed.
  p.completion = [this](SharedBytes bytes, boost::exception_ptr error) {
    try {
      if (error) {
        boost::rethrow_exception(error);
      }
      // The token is installed before the change is reported, so whoever reacts to changed() finds
      // the channel open.
      channel_.opened(decodeResponse<ua::OpenSecureChannelResponse>(bytes).securityToken, Clock::now());
      events_.changed();
    } catch (const ua::UaError& e) {
      events_.lost(e);
    } catch (const std::exception& e) {
      events_.lost(ua::UaError(ua::status::BadSecureChannelClosed, std::string("channel not opened: ") + e.what()));
    }
  };
  const ua::SecureChannel::Framed framed = channel_.frame(ua::MessageType::OpenChannel, requestId, body, sendLimits_);
  // Entered after framing, so a framing error leaves no entry behind, and before writing, so a
  // quick answer finds its entry. tokenId stays 0 here; read() checks tokens on Message chunks
  // only.
  requests_.add(requestId, std::move(p));
  transport_.write(framed.chunks);
}

void ProtocolStack::send(std::uint32_t typeId, const Bytes& body, RequestTable::Pending pending,
                         std::int64_t replyTimeMs) {
  const std::uint32_t requestId = requests_.nextId();
  Bytes message;
  ua::Encoder e(message);
  e.nodeId(ua::NodeId::numericId(0, typeId));
  ua::encodeFields(e, session_.header(requestId, timeoutHint(replyTimeMs), Clock::now()));
  message.insert(message.end(), body.begin(), body.end());
  // Works on a copy, so the session's own limit does not touch the channel's open and close
  // requests.
  ua::SendLimits limits = sendLimits_;
  limits.maxRequestMessageSize = session_.maxRequestMessageSize();
  ua::SecureChannel::Framed framed = channel_.frame(ua::MessageType::Message, requestId, message, limits);
  // read() compares this token with the one on the answer, so it must be set before the entry goes
  // into the table.
  pending.tokenId = framed.tokenId;
  requests_.add(requestId, std::move(pending));
  // If this throws, the entry stays in the table and is failed from there, by its deadline or by
  // takeAll().
  transport_.write(framed.chunks);
}

void ProtocolStack::closeChannel() {
  const std::uint32_t requestId = requests_.nextId();
  Bytes body;
  ua::Encoder encoder(body);
  ua::encodeMessage(encoder, channel_.closeRequest(requestId));
  // No table entry is made, because the protocol has no response to a channel close.
  transport_.write(channel_.frame(ua::MessageType::CloseChannel, requestId, body, sendLimits_).chunks);
}

// The loop ends only by an exception, so a plain stop() is reported as a lost connection too.
void ProtocolStack::read() {
  try {
    const ua::TransportLimits server = transport_.acknowledgement();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // What the server can receive bounds what is sent. The limits and the flag change under one
      // lock, so no thread sees the flag without them.
      sendLimits_ = ua::SendLimits{server.receiveBufferSize, server.maxMessageSize, server.maxChunkCount, 0};
      acknowledged_ = true;
    }
    // Called with the mutex released, so the handler may call acknowledged() without deadlock.
    events_.changed();
    ua::Reassembler reassembler(transport_.own().maxMessageSize, transport_.own().maxChunkCount);
    bool unknownLogged = false;
    while (true) {
      const ua::RawChunk raw = transport_.read();
      if (raw.header.type != ua::MessageType::OpenChannel && raw.header.type != ua::MessageType::Message) {
        throw ua::UaError(ua::status::BadTcpMessageTypeInvalid,
                          std::string("unexpected ") + ua::messageTypeCode(raw.header.type) + " message");
      }
      ua::ReceivedChunk chunk = channel_.read(raw.header, raw.bytes);
      const std::optional<std::uint32_t> sentWith = requests_.tokenOf(chunk.requestId);
      if (chunk.type == ua::MessageType::Message) {
        channel_.checkToken(chunk.tokenId, sentWith, Clock::now());
      }
      // The exchange comes last in the condition, so the flag is set by the first unknown chunk
      // and not by ordinary ones.
      if (!sentWith && !reassembler.discards(chunk.requestId) && !std::exchange(unknownLogged, true)) {
        writeLog(log::Severity::Warn, "OPC UA connection to " + endpoint_ + ": dropped a chunk of unknown request " +
                                          std::to_string(chunk.requestId) +
                                          " (never sent, or given up; logged once per connection)");
      }
      auto message = reassembler.add(std::move(chunk), sentWith.has_value());
      if (message) {
        dispatch(*message);
      }
    }
  } catch (const ua::UaError& e) {
    events_.lost(e);
  } catch (const std::exception& e) {
    events_.lost(ua::UaError(ua::status::BadUnexpectedError, e.what()));
  }
}

void ProtocolStack::dispatch(const ua::ReceivedMessage& message) {
  // Taking the entry out decides who completes the request: if expiry took it after read() looked
  // up its token, nothing is left to do here.
  std::optional<RequestTable::Pending> p = requests_.take(message.requestId);
  if (!p) {
    return;  // given up meanwhile
  }
  if (message.failure) {
    // The server's abort of its answer, or an answer over our limits: the request was answered,
    // waiting longer changes nothing. The connection's own requests see the status.
    const ua::UaError error(message.failure->status, message.failure->reason);
    events_.deliver(*p, nullptr, p->internal ? boost::copy_exception(error) : failure<RefusedException>(error.what()));
    return;
  }
  const ResponseCheck check = checkResponse(message.body);
  if (check.sessionLost) {
    // No return here: the entry has left the table, so a later takeAll() cannot fail it. A lost
    // session always sets a fault, so the request fails below.
    events_.lost(ua::UaError(check.status, "the server ended the session"));
  }
  if (!check.fault) {
    events_.deliver(*p, message.body, boost::exception_ptr());
    return;
  }
  // The connection's own requests see the status; their failure may end the attempt.
  events_.deliver(*p, nullptr, p->internal ? boost::copy_exception(*check.fault) : check.callerFailure());
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
