/*
 * Plays the server side of OPC UA on loopback connections, all on one thread. acceptLoop takes a
 * connection and calls serve, which reads chunks, joins them to messages and passes these to
 * answer; that records a request, then runs its script or builds the default reply, and sends the
 * result. Test threads read the records under mutex_ and may send on the same connection, so send
 * has a lock of its own, which it takes before mutex_.
 */
#include "ScriptedUaServer.h"

#include "ua/TcpSocket.h"

#include <vyx/testsupport/WaitUntil.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

namespace {

constexpr std::uint32_t CHANNEL_ID = 17;

// TCP may deliver a chunk in pieces, so this reads on until the length is complete. A closed
// connection and an error both give false, and so does the shutdown by which dropConnection ends a
// blocked read.
bool readExactly(int fd, std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::recv(fd, data, length, 0);
    if (n <= 0) {
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

ua::EndpointDescription noneEndpoint() {
  ua::EndpointDescription e;
  e.endpointUrl = std::string("opc.tcp://127.0.0.1");
  e.securityMode = ua::MessageSecurityMode::None;
  e.securityPolicyUri = std::string(ua::SECURITY_POLICY_NONE);
  ua::UserTokenPolicy anonymous;
  anonymous.policyId = std::string("anonymous");
  e.userIdentityTokens = {anonymous};
  e.transportProfileUri = std::string(ua::BINARY_TRANSPORT_PROFILE);
  return e;
}

// Decodes from the start of the message with a decoder of its own, so the position of the caller's
// decoder does not matter. The type id comes first and is skipped.
template <class T>
T decodeRequest(const std::shared_ptr<const std::vector<std::uint8_t>>& message) {
  ua::Decoder d(message);
  d.nodeId();
  return ua::decodeFields<T>(d);
}

}  // namespace

ScriptedUaServer::ScriptedUaServer() : endpoints{noneEndpoint()} {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one at bind; getsockname tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 4) != 0) {
    throw std::runtime_error("scripted server cannot listen");
  }
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, as the thread uses the listening socket at once.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedUaServer::~ScriptedUaServer() {
  // Set before the connection is dropped, so that the woken thread finds it and leaves both loops.
  // The socket is closed only after the join, as the thread polls it until then.
  stopping_ = true;
  dropConnection();
  acceptor_.join();
  ::close(listenFd_);
}

void ScriptedUaServer::script(std::uint32_t requestTypeId, Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[requestTypeId] = std::move(answer);
}

void ScriptedUaServer::sendChunk(char chunkType, std::uint32_t requestId, const std::vector<std::uint8_t>& payload) {
  send(connectionFd_.load(), ua::MessageType::Message, requestId, payload, std::nullopt, chunkType);
}

void ScriptedUaServer::reply(const Request& request, const std::vector<std::uint8_t>& message, std::uint32_t tokenId) {
  send(connectionFd_.load(), ua::MessageType::Message, request.requestId, message, tokenId);
}

std::vector<std::chrono::steady_clock::time_point> ScriptedUaServer::connectionTimes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connectionTimes_;
}

std::uint32_t ScriptedUaServer::newestToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokenId_;
}

void ScriptedUaServer::dropConnection() {
  // Only shuts the connection down. The descriptor belongs to the accepting thread, which closes
  // it once serve has returned.
  const int fd = connectionFd_.load();
  if (fd >= 0) {
    ::shutdown(fd, SHUT_RDWR);
  }
}

std::vector<ScriptedUaServer::Request> ScriptedUaServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::int32_t> ScriptedUaServer::openRequestTypes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openTypes_;
}

std::vector<std::string> ScriptedUaServer::activatedPolicyIds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return policyIds_;
}

bool ScriptedUaServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  // Polls without holding mutex_, so the condition may call the getters that lock it.
  return vyx::test::WaitUntil(condition, timeout);
}

std::vector<std::uint8_t> ScriptedUaServer::serviceFault(std::uint32_t requestHandle, ua::StatusCode status) {
  ua::ServiceFault fault;
  fault.responseHeader.requestHandle = requestHandle;
  fault.responseHeader.serviceResult = status;
  return message(fault);
}

void ScriptedUaServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // Wakes at least every 50 ms to look at stopping_, as no connection may ever come.
    if (::poll(&p, 1, 50) != 1) {
      continue;
    }
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    {
      // The time is stored before the counter goes up, so a test that has seen four connections
      // finds at least four times.
      std::lock_guard<std::mutex> lock(mutex_);
      connectionTimes_.push_back(std::chrono::steady_clock::now());
    }
    ++connections_;
    connectionFd_ = fd;
    // Returns only when the connection has ended; until then further clients wait in the listen
    // queue.
    serve(fd);
    // Cleared before the close, since the number may belong to another file afterwards.
    connectionFd_ = -1;
    ::close(fd);
  }
}

void ScriptedUaServer::send(int fd, ua::MessageType type, std::uint32_t requestId,
                            const std::vector<std::uint8_t>& message, std::optional<std::uint32_t> tokenId,
                            std::optional<char> chunkType) {
  std::lock_guard<std::mutex> sending(sendMutex_);  // sequence numbers go out in order
  std::vector<std::vector<std::uint8_t>> chunks;
  {
    // Held for the framing but not for the writing, so a slow socket does not hold up the getters.
    std::lock_guard<std::mutex> lock(mutex_);
    if (skipSequence_.exchange(false)) {
      // Framing uses up a sequence number and the result is thrown away: if 5 was next, the
      // message below goes out with 6. The exchange resets the flag, so one call skips one number.
      writer_.frame(type, requestId, {}, ua::SendLimits{});  // a sequence number never sent
    }
    // A given token applies to this message alone; the newest one is set again after framing.
    writer_.setTokenId(tokenId.value_or(tokenId_));
    chunks = writer_.frame(type, requestId, message, ua::SendLimits{});
    writer_.setTokenId(tokenId_);
  }
  for (auto& c : chunks) {
    if (chunkType) {
      // The fourth byte of a chunk, after the three letters of the message type, tells whether it
      // is final, intermediate or an abort.
      c[3] = static_cast<std::uint8_t>(*chunkType);
    }
    // Without MSG_NOSIGNAL, writing to a connection that the client has closed would end the test
    // process with SIGPIPE.
    if (::send(fd, c.data(), c.size(), MSG_NOSIGNAL) < 0) {
      return;
    }
  }
}

void ScriptedUaServer::serve(int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new connection starts with a reset writer, while tokenId_ goes on counting across
    // connections.
    writer_.reset();
  }
  ua::Reassembler reassembler(64u << 20, 4096);
  while (!stopping_) {
    // The fixed header comes first because it holds the size of the whole chunk; the second read
    // fetches only the rest.
    std::vector<std::uint8_t> chunk(ua::CHUNK_HEADER_SIZE);
    if (!readExactly(fd, chunk.data(), chunk.size())) {
      return;
    }
    const ua::ChunkHeader header = ua::parseChunkHeader(chunk.data(), 1u << 20);
    chunk.resize(header.size);
    if (!readExactly(fd, chunk.data() + ua::CHUNK_HEADER_SIZE, header.size - ua::CHUNK_HEADER_SIZE)) {
      return;
    }
    if (header.type == ua::MessageType::Hello) {
      const auto ack = ua::acknowledgeChunk(ua::TransportLimits{0, 65536, 65536, 16u << 20, 256});
      ::send(fd, ack.data(), ack.size(), MSG_NOSIGNAL);
      continue;
    }
    if (header.type == ua::MessageType::CloseChannel) {
      return;
    }
    ua::ChannelReader reader;  // headers are read without the client-side checks
    if (header.type != ua::MessageType::OpenChannel) {
      reader.setChannelId(CHANNEL_ID);
    }
    auto received = reader.parse(header, chunk);
    // Read before the chunk is moved into the reassembler. For a message of several chunks the
    // token of the last one is passed on.
    const std::uint32_t tokenId = received.tokenId;
    auto whole = reassembler.add(std::move(received), true);
    if (whole && whole->body) {
      ua::ReceivedChunk info;
      info.type = whole->type;
      info.requestId = whole->requestId;
      answer(fd, info, whole->body, tokenId);
    }
  }
}

void ScriptedUaServer::answer(int fd, const ua::ReceivedChunk& chunk,
                              const std::shared_ptr<const std::vector<std::uint8_t>>& messageBytes,
                              std::uint32_t tokenId) {
  // After the type id this decoder stands at the request header, which is decoded from it further
  // down.
  ua::Decoder d(messageBytes);
  const std::uint32_t typeId = d.nodeId().numeric;
  if (chunk.type == ua::MessageType::OpenChannel) {
    const auto open = decodeRequest<ua::OpenSecureChannelRequest>(messageBytes);
    bool answerIt;
    ua::OpenSecureChannelResponse response;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      openTypes_.push_back(static_cast<std::int32_t>(open.requestType));
      // The first token of a channel is always issued; only renewals can be left unanswered, and
      // then the token id does not change.
      answerIt = open.requestType == ua::SecurityTokenRequestType::Issue || answerRenewals;
      if (answerIt) {
        ++tokenId_;
        writer_.setChannel(CHANNEL_ID, tokenId_);
      }
      response.responseHeader.requestHandle = open.requestHeader.requestHandle;
      // Token ids start at 1, list positions at 0. With lifetimes {500, 2000}, token 1 gets 500,
      // token 2 gets 2000, and token 3 gets 2000 too, as the position is capped at the last entry.
      const std::uint32_t lifetime =
          tokenLifetimesMs.empty() ? revisedLifetimeMs
                                   : tokenLifetimesMs[std::min<std::size_t>(tokenId_, tokenLifetimesMs.size()) - 1];
      response.securityToken = {CHANNEL_ID, tokenId_, 0, lifetime};
      changed_.notify_all();
    }
    if (answerIt) {
      send(fd, ua::MessageType::OpenChannel, chunk.requestId, message(response));
    }
    return;
  }
  Request request;
  request.typeId = typeId;
  request.requestId = chunk.requestId;
  request.message = messageBytes;
  request.header = ua::decodeFields<ua::RequestHeader>(d);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    request.tokenId = tokenId;
    // Recorded before the script runs, so a test can see a request whose script is still blocking.
    requests_.push_back(request);
  }
  // The script is copied out and called without the lock, as it may block for long or call methods
  // that take mutex_ themselves.
  Answer script;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = scripts_.find(typeId);
    if (it != scripts_.end()) {
      script = it->second;
    }
  }
  std::vector<std::uint8_t> reply;
  if (script) {
    reply = script(request);
  } else if (typeId == ua::CreateSessionRequest::ENCODING_ID) {
    ua::CreateSessionResponse response;
    response.responseHeader.requestHandle = request.header.requestHandle;
    // A different session id for each connection: 101 for the first, 102 for the second.
    response.sessionId = ua::NodeId::numericId(1, 100 + connections_);
    response.authenticationToken.encoded =
        nextAuthenticationToken ? nextAuthenticationToken() : std::vector<std::uint8_t>{0x00, 0x01};
    response.revisedSessionTimeout = 60000;
    response.serverEndpoints = endpoints;
    reply = message(response);
  } else if (typeId == ua::ActivateSessionRequest::ENCODING_ID) {
    const auto activate = decodeRequest<ua::ActivateSessionRequest>(messageBytes);
    const auto token = ua::fromExtensionObject<ua::AnonymousIdentityToken>(activate.userIdentityToken);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A null id is recorded as a visible text, which keeps it apart from an empty one.
      policyIds_.push_back(token.policyId.value_or("<null>"));
    }
    ua::ActivateSessionResponse response;
    response.responseHeader.requestHandle = request.header.requestHandle;
    reply = message(response);
  } else if (typeId == ua::ReadRequest::ENCODING_ID || typeId == ua::CloseSessionRequest::ENCODING_ID) {
    ua::ReadResponse response;  // keep-alive; a close answered with an empty body is ignored
    response.responseHeader.requestHandle = request.header.requestHandle;
    // One result, however many nodes were asked for; other reads need a script.
    response.results.resize(1);
    reply = typeId == ua::ReadRequest::ENCODING_ID ? message(response) : message(ua::CloseSessionResponse{});
  } else {
    reply = serviceFault(request.header.requestHandle, 0x800B0000);  // BadServiceUnsupported
  }
  // An empty message means no answer. A test can still give one later by passing the recorded
  // request to reply.
  if (!reply.empty()) {
    send(fd, ua::MessageType::Message, chunk.requestId, reply);
  }
  // Comes after the send, so the answer goes out before the connection ends. The shutdown makes
  // the next read in serve fail, which leads back to acceptLoop for the next connection.
  if (closeAfterActivation && typeId == ua::ActivateSessionRequest::ENCODING_ID) {
    ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
