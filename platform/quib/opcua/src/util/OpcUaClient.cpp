#include <quib/opcua/util/HandledFailure.h>
#include <quib/opcua/util/OpcUaClient.h>
#include <quib/opcua/util/SaturatingDeadline.h>

#include "ua/Reassembler.h"
#include "ua/SecureChannel.h"
#include "ua/Services.h"
#include "ua/TcpSocket.h"
#include "util/EndpointAddress.h"
#include "util/ResponseCheck.h"
#include "util/SubscriptionSet.h"

#include <quib/QuibException.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/SerialExecutor.h>

#include <boost/throw_exception.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;
using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr std::int64_t REPLY_TIMER_MARGIN_MS = 200;
const char* const BINARY_PROFILE = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";
const ua::NodeId SERVER_TIME = ua::NodeId::numericId(0, 2258);

ua::DateTime uaNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return ua::DATETIME_UNIX_EPOCH + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// The anonymous policy id of the first endpoint with security None over UA-TCP binary.
std::optional<std::string> anonymousPolicy(const std::vector<ua::EndpointDescription>& endpoints) {
  for (const ua::EndpointDescription& e : endpoints) {
    const bool none = e.securityMode == 1 && e.securityPolicyUri == std::string(ua::SECURITY_POLICY_NONE);
    const bool binary =
        !e.transportProfileUri || e.transportProfileUri->empty() || *e.transportProfileUri == BINARY_PROFILE;
    if (!none || !binary) {
      continue;
    }
    for (const ua::UserTokenPolicy& p : e.userIdentityTokens) {
      if (p.tokenType == 0) {
        return p.policyId.value_or(std::string());
      }
    }
  }
  return std::nullopt;
}

}  // namespace

class OpcUaClient::Impl : public std::enable_shared_from_this<Impl> {
 public:
  Impl(std::string endpoint, OpcUaClientSettings settings)
      : endpoint_(std::move(endpoint)), address_(parseEndpointAddress(endpoint_)), settings_(settings) {}

  void start() {
    connectionThread_ = std::thread([this] { run(); });
  }

  const std::string& endpoint() const { return endpoint_; }

  void submit(std::uint32_t typeId, Bytes body, SteadyDeadline submitDeadline, std::int64_t replyTimeMs,
              Completion completion) {
    Queued q;
    q.typeId = typeId;
    q.body = std::move(body);
    q.submitDeadline = submitDeadline;
    q.submitWaitMs = std::chrono::ceil<milliseconds>(submitDeadline - Clock::now()).count();
    q.replyTimeMs = replyTimeMs;
    q.completion = std::move(completion);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!closed_) {
        queue_.push_back(std::move(q));
        wake_.notify_all();
        return;
      }
    }
    complete(q.completion, nullptr, failure<QuibException>("BadConnectionClosed: connection closed"));
  }

  future<void> asyncConnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    promise<void> p;
    auto f = p.get_future();
    if (active_) {
      p.set_value();
    } else if (closed_) {
      p.set_exception(failure<QuibException>("BadConnectionClosed: connection closed"));
    } else {
      connectWaiters_.push_back(std::move(p));
    }
    return f;
  }

  rr::ListenerRegistration addCallback(std::function<void(bool)> callback) {
    auto entry = std::make_shared<Listener>();
    entry->callback = std::move(callback);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listeners_.push_back(entry);
    }
    std::weak_ptr<Impl> weak = shared_from_this();
    return rr::ListenerRegistration([weak, entry] {
      entry->gate.close();
      if (auto self = weak.lock()) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        auto& list = self->listeners_;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
      }
    });
  }

  void addSessionHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    sessionHooks_.push_back(std::move(hook));
  }

  bool isConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
  }

  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) {
        return;
      }
      closed_ = true;
      wake_.notify_all();
    }
    if (connectionThread_.joinable()) {
      if (connectionThread_.get_id() == std::this_thread::get_id()) {
        connectionThread_.detach();
      } else {
        connectionThread_.join();
      }
    }
    completions_.close();
    notifier_.close();
  }

 private:
  struct Queued {
    std::uint32_t typeId = 0;
    Bytes body;
    SteadyDeadline submitDeadline;
    std::int64_t submitWaitMs = 0;
    std::int64_t replyTimeMs = 0;
    Completion completion;
  };
  struct Pending {
    Completion completion;
    std::optional<SteadyDeadline> timer;
    std::int64_t replyTimeMs = 0;
    bool internal = false;       // completed on the reader thread
    bool lossOnTimeout = false;  // keep-alive, renewal
  };
  struct Listener {
    std::function<void(bool)> callback;
    CallbackGate gate;
  };
  class Lost : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // --- completion -----------------------------------------------------------------------

  void complete(const Completion& completion, SharedBytes body, boost::exception_ptr error) {
    auto task = [completion, body = std::move(body), error] { completion(body, error); };
    if (!completions_.post(task)) {
      task();
    }
  }

  void notifyListeners(bool connected) {
    std::vector<std::shared_ptr<Listener>> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot = listeners_;
    }
    notifier_.post([snapshot, connected] {
      for (const auto& l : snapshot) {
        l->gate.run([&] { l->callback(connected); });
      }
    });
  }

  // --- connection thread ------------------------------------------------------------------

  void run() {
    milliseconds backoff = settings_.firstBackoff;
    while (!isClosing()) {
      try {
        establish();
        backoff = settings_.firstBackoff;
        serve();
      } catch (const std::exception&) {
        // a failed attempt or a lost connection: both end in dropConnection
      }
      if (isClosing()) {
        break;  // shutdown() closes the session and the channel first
      }
      const bool wasActive = dropConnection("BadConnectionClosed: connection to " + endpoint_ + " lost");
      if (wasActive) {
        notifyListeners(false);
        continue;  // reconnect at once after a loss
      }
      std::unique_lock<std::mutex> lock(mutex_);
      const auto until = Clock::now() + backoff;
      while (!closed_ && Clock::now() < until) {
        expireQueued(lock);
        wake_.wait_until(lock, std::min(until, nextQueuedDeadline()));  // `until` is near
      }
      backoff = std::min(backoff * 2, settings_.maxBackoff);
    }
    shutdown();
  }

  bool isClosing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }

  void establish() {
    socket_ = ua::TcpSocket::connect(address_.host, address_.port, settings_.connectTimeout);
    ua::TransportLimits own;
    own.receiveBufferSize = settings_.receiveBufferSize;
    own.sendBufferSize = settings_.receiveBufferSize;
    own.maxMessageSize = settings_.maxMessageSize;
    own.maxChunkCount = settings_.maxChunkCount;
    ownLimits_ = own;
    writer_.reset();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lost_ = false;
      ack_ = promise<ua::TransportLimits>();
      ackFuture_ = ack_.get_future();
    }
    reader_ = std::thread([this] { read(); });

    const Bytes hello = ua::helloChunk(own, endpoint_);
    socket_.writeAll(hello.data(), hello.size());
    if (ackFuture_.wait_for(boost::chrono::milliseconds(settings_.stepTimeout.count())) !=
        boost::future_status::ready) {
      throw std::runtime_error("no acknowledge from " + endpoint_);
    }
    const ua::TransportLimits server = ackFuture_.get();
    sendLimits_ = ua::SendLimits{server.receiveBufferSize, server.maxMessageSize, server.maxChunkCount, 0};

    openChannel(0);

    ua::CreateSessionRequest create;
    create.clientDescription.applicationUri = std::string("urn:quib:opcua:client");
    create.clientDescription.applicationName.text = std::string("quib-opcua");
    create.clientDescription.applicationType = 1;
    create.endpointUrl = endpoint_;
    create.sessionName = "quib-opcua " + std::to_string(::getpid());
    create.requestedSessionTimeout = settings_.requestedSessionTimeoutMs;
    create.maxResponseMessageSize = settings_.maxMessageSize;
    authenticationToken_ = ua::RawNodeId{};
    const auto session = call<ua::CreateSessionResponse>(create);
    authenticationToken_ = session.authenticationToken;
    sendLimits_.maxRequestMessageSize = session.maxRequestMessageSize;
    const double revised =
        session.revisedSessionTimeout > 0 ? session.revisedSessionTimeout : settings_.requestedSessionTimeoutMs;
    keepAliveIdle_ = std::min(settings_.keepAliveMaxIdle, milliseconds(static_cast<std::int64_t>(revised / 3)));
    const std::optional<std::string> policy = anonymousPolicy(session.serverEndpoints);
    if (!policy) {
      throw std::runtime_error("BadIdentityTokenInvalid: no anonymous endpoint of security None");
    }

    ua::ActivateSessionRequest activate;
    activate.userIdentityToken = ua::toExtensionObject(ua::AnonymousIdentityToken{*policy});
    const auto activated = call<ua::ActivateSessionResponse>(activate);
    if (activated.responseHeader.serviceResult != ua::STATUS_GOOD) {
      throw std::runtime_error(ua::statusCodeName(activated.responseHeader.serviceResult));
    }
    lastSend_ = Clock::now();

    // Active before the hooks run: what they do not see (a subscription added meanwhile) finds
    // the session active.
    std::vector<std::function<void()>> hooks;
    std::vector<promise<void>> waiters;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      active_ = true;
      hooks = sessionHooks_;
    }
    for (const auto& hook : hooks) {
      hook();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiters.swap(connectWaiters_);
      wake_.notify_all();
    }
    for (auto& w : waiters) {
      w.set_value();
    }
    notifyListeners(true);
  }

  // OPN issue (0) or renew (1); waits for the answer during the handshake only.
  void openChannel(std::int32_t requestType) {
    ua::OpenSecureChannelRequest open;
    open.requestType = requestType;
    open.requestedLifetime = settings_.requestedLifetimeMs;
    Bytes body;
    ua::Encoder encoder(body);
    open.requestHeader.timestamp = uaNow();
    open.requestHeader.requestHandle = ++requestHandle_;
    ua::encodeMessage(encoder, open);
    const std::uint32_t requestId = ++requestId_;
    auto done = std::make_shared<promise<SharedBytes>>();
    auto answered = done->get_future();
    Pending p;
    p.internal = true;
    p.lossOnTimeout = requestType == 1;
    p.completion = [this, done](SharedBytes bytes, boost::exception_ptr error) {
      if (error) {
        done->set_exception(error);
        return;
      }
      try {
        const auto response = decodeResponse<ua::OpenSecureChannelResponse>(bytes);
        reader_channel_.setChannelId(response.securityToken.channelId);  // runs on the reader thread
        reader_channel_.setTokens(response.securityToken.tokenId, previousToken_);
        done->set_value(bytes);
      } catch (...) {
        done->set_exception(handledFailure());
      }
    };
    if (requestType == 1) {
      p.timer = channelExpiry_;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (requestType == 1) {
        previousToken_ = currentToken_;
      }
      pending_[requestId] = std::move(p);
    }
    write("OPN", requestId, body);
    if (requestType == 1) {
      renewal_ = std::move(answered);
      return;
    }
    applyOpenResponse(waitStep(answered));
  }

  void applyOpenResponse(const SharedBytes& bytes) {
    const auto response = decodeResponse<ua::OpenSecureChannelResponse>(bytes);
    const ua::ChannelSecurityToken& token = response.securityToken;
    writer_.setChannel(token.channelId, token.tokenId);
    currentToken_ = token.tokenId;
    const auto lifetime =
        milliseconds(token.revisedLifetime != 0 ? token.revisedLifetime : settings_.requestedLifetimeMs);
    const auto now = Clock::now();
    renewAt_ = now + lifetime * 3 / 4;
    channelExpiry_ = now + lifetime;
  }

  SharedBytes waitStep(future<SharedBytes>& answered) {
    if (answered.wait_for(boost::chrono::milliseconds(settings_.stepTimeout.count())) != boost::future_status::ready) {
      throw std::runtime_error("no answer from " + endpoint_ + " within " +
                               std::to_string(settings_.stepTimeout.count()) + " ms");
    }
    return answered.get();
  }

  // A handshake request sent at once and waited for.
  template <class Response, class Request>
  Response call(Request request) {
    Bytes body;
    ua::Encoder encoder(body);
    ua::encodeFieldsAfterHeader(encoder, request);
    auto done = std::make_shared<promise<SharedBytes>>();
    auto answered = done->get_future();
    Pending p;
    p.internal = true;
    p.completion = [done](SharedBytes bytes, boost::exception_ptr error) {
      if (error) {
        done->set_exception(error);
      } else {
        done->set_value(bytes);
      }
    };
    sendNow(Request::ENCODING_ID, body, std::move(p), 0);
    return decodeResponse<Response>(waitStep(answered));
  }

  // Prepends type id and RequestHeader, frames and writes; registers the pending entry first.
  void sendNow(std::uint32_t typeId, const Bytes& body, Pending pending, std::int64_t replyTimeMs) {
    Bytes message;
    ua::Encoder e(message);
    e.nodeId(ua::NodeId::numericId(0, typeId));
    ua::RequestHeader header;
    header.authenticationToken = authenticationToken_;
    header.timestamp = uaNow();
    header.requestHandle = ++requestHandle_;
    header.timeoutHint =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(replyTimeMs, 0, std::numeric_limits<std::uint32_t>::max()));
    ua::encodeFields(e, header);
    message.insert(message.end(), body.begin(), body.end());
    const std::uint32_t requestId = ++requestId_;
    auto chunks = writer_.frame("MSG", requestId, message, sendLimits_);  // may throw BadRequestTooLarge
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_[requestId] = std::move(pending);
    }
    for (const Bytes& c : chunks) {
      socket_.writeAll(c.data(), c.size());
    }
    lastSend_ = Clock::now();
  }

  // Channel messages (OPN, CLO) do not count as session activity.
  void write(const char* type, std::uint32_t requestId, const Bytes& body) {
    for (const Bytes& c : writer_.frame(type, requestId, body, sendLimits_)) {
      socket_.writeAll(c.data(), c.size());
    }
  }

  // Sends queued requests, runs timers, renews and keeps alive until the connection is lost.
  // With the session active every queued request goes out, its submit deadline passed or not.
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closed_ && !lost_) {
      expirePending(lock);
      if (lost_) {
        break;
      }
      if (!queue_.empty()) {
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        sendQueued(q);
        lock.lock();
        continue;
      }
      const auto now = Clock::now();
      if (renewal_.valid() && renewal_.is_ready()) {
        auto answered = std::move(renewal_);
        lock.unlock();
        applyOpenResponse(answered.get());
        lock.lock();
        continue;
      }
      if (!renewal_.valid() && now >= renewAt_) {
        lock.unlock();
        openChannel(1);
        lock.lock();
        continue;
      }
      if (!keepAliveSent_ && now >= lastSend_ + keepAliveIdle_) {
        lock.unlock();
        sendKeepAlive();
        lock.lock();
        continue;
      }
      auto next = std::min({nextPendingTimer(), renewal_.valid() ? now + milliseconds(20) : renewAt_,
                            keepAliveSent_ ? SteadyDeadline::max() : lastSend_ + keepAliveIdle_});
      wake_.wait_until(lock, std::min(next, Clock::now() + std::chrono::hours(1)));
    }
  }

  void sendQueued(Queued& q) {
    Pending p;
    p.completion = std::move(q.completion);
    p.replyTimeMs = q.replyTimeMs;
    if (q.replyTimeMs > 0 && q.replyTimeMs <= NO_LIMIT_ABOVE_MS) {
      p.timer = Clock::now() + milliseconds(q.replyTimeMs + REPLY_TIMER_MARGIN_MS);
    }
    const Completion completion = p.completion;
    try {
      sendNow(q.typeId, q.body, std::move(p),
              q.replyTimeMs > NO_LIMIT_ABOVE_MS ? 0 : q.replyTimeMs + REPLY_TIMER_MARGIN_MS);
    } catch (const QuibException& e) {  // too large: refused before its first byte
      complete(completion, nullptr, boost::copy_exception(e));
    }
  }

  void sendKeepAlive() {
    ua::ReadRequest read;
    read.nodesToRead.push_back({SERVER_TIME, ua::ATTRIBUTE_VALUE, std::nullopt, {}});
    Bytes body;
    ua::Encoder encoder(body);
    ua::encodeFieldsAfterHeader(encoder, read);
    Pending p;
    p.internal = true;
    p.lossOnTimeout = true;
    p.timer = Clock::now() + settings_.keepAliveAnswer;
    p.completion = [this](SharedBytes, boost::exception_ptr) { keepAliveSent_ = false; };
    keepAliveSent_ = true;
    sendNow(ua::ReadRequest::ENCODING_ID, body, std::move(p), settings_.keepAliveAnswer.count());
  }

  void expireQueued(std::unique_lock<std::mutex>&) {
    const auto now = Clock::now();
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->submitDeadline <= now) {
        complete(it->completion, nullptr,
                 failure<TimeoutException>("BadTimeout: not connected to " + endpoint_ + " within " +
                                           std::to_string(std::max<std::int64_t>(0, it->submitWaitMs)) + " ms"));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void expirePending(std::unique_lock<std::mutex>&) {
    const auto now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.timer && *it->second.timer <= now) {
        if (it->second.lossOnTimeout) {
          lost_ = true;
          return;
        }
        complete(it->second.completion, nullptr,
                 failure<TimeoutException>("BadTimeout: no response within " + std::to_string(it->second.replyTimeMs) +
                                           " ms"));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

  SteadyDeadline nextQueuedDeadline() const {
    SteadyDeadline next = SteadyDeadline::max();
    for (const Queued& q : queue_) {
      next = std::min(next, q.submitDeadline);
    }
    return next;
  }

  SteadyDeadline nextPendingTimer() const {
    SteadyDeadline next = SteadyDeadline::max();
    for (const auto& entry : pending_) {
      if (entry.second.timer) {
        next = std::min(next, *entry.second.timer);
      }
    }
    return next;
  }

  // Closes the socket, joins the reader, fails what was sent. True when the session was active.
  bool dropConnection(const std::string& reason) {
    socket_.shutdown();
    if (reader_.joinable()) {
      reader_.join();
    }
    socket_ = ua::TcpSocket();
    std::map<std::uint32_t, Pending> failed;
    bool wasActive;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed.swap(pending_);
      wasActive = active_;
      active_ = false;
      lost_ = false;
    }
    renewal_ = future<SharedBytes>();
    keepAliveSent_ = false;
    previousToken_.reset();
    for (auto& entry : failed) {
      deliver(entry.second, nullptr, failure<QuibException>(reason));
    }
    return wasActive;
  }

  void shutdown() {
    if (socket_.isOpen()) {
      bool active;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        active = active_;
      }
      if (active) {
        try {
          auto done = std::make_shared<promise<void>>();
          auto answered = done->get_future();
          Pending p;
          p.internal = true;
          p.completion = [done](SharedBytes, boost::exception_ptr) { done->set_value(); };
          Bytes body;
          ua::Encoder encoder(body);
          ua::encodeFieldsAfterHeader(encoder, ua::CloseSessionRequest{{}, true});
          sendNow(ua::CloseSessionRequest::ENCODING_ID, body, std::move(p), settings_.closeSessionWait.count());
          answered.wait_for(boost::chrono::milliseconds(settings_.closeSessionWait.count()));
          Bytes close;
          ua::Encoder closeEncoder(close);
          ua::RequestHeader header;
          header.timestamp = uaNow();
          ua::encodeMessage(closeEncoder, ua::CloseSecureChannelRequest{header});
          write("CLO", ++requestId_, close);
        } catch (const std::exception&) {
        }
      }
    }
    dropConnection("BadConnectionClosed: connection closed");
    std::deque<Queued> queued;
    std::vector<promise<void>> waiters;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued.swap(queue_);
      waiters.swap(connectWaiters_);
    }
    for (Queued& q : queued) {
      complete(q.completion, nullptr, failure<QuibException>("BadConnectionClosed: connection closed"));
    }
    for (auto& w : waiters) {
      w.set_exception(failure<QuibException>("BadConnectionClosed: connection closed"));
    }
  }

  // --- reader thread ----------------------------------------------------------------------

  void read() {
    reader_channel_.reset();
    ua::Reassembler reassembler(ownLimits_.maxMessageSize, ownLimits_.maxChunkCount);
    bool acknowledged = false;
    try {
      while (true) {
        Bytes chunk(ua::CHUNK_HEADER_SIZE);
        if (!socket_.readExactly(chunk.data(), chunk.size())) {
          throw ua::FramingError("end of stream");
        }
        const ua::ChunkHeader header = ua::parseChunkHeader(chunk.data(), ownLimits_.receiveBufferSize);
        chunk.resize(header.size);
        if (!socket_.readExactly(chunk.data() + ua::CHUNK_HEADER_SIZE, header.size - ua::CHUNK_HEADER_SIZE)) {
          throw ua::FramingError("end of stream");
        }
        const Bytes body(chunk.begin() + ua::CHUNK_HEADER_SIZE, chunk.end());
        if (header.type == "ACK" && !acknowledged) {
          acknowledged = true;
          ack_.set_value(ua::parseAcknowledge(body, ownLimits_));
          continue;
        }
        if (header.type == "ERR") {
          const ua::TransportFailure f = ua::parseFailure(body);
          throw ua::FramingError(ua::statusCodeName(f.status) + (f.reason.empty() ? "" : ": " + f.reason));
        }
        if (!acknowledged || (header.type != "OPN" && header.type != "MSG")) {
          throw ua::FramingError("unexpected " + header.type + " message");
        }
        auto message = reassembler.add(reader_channel_.parse(header, chunk));
        if (message) {
          dispatch(*message);
        }
      }
    } catch (const std::exception& e) {
      if (!acknowledged) {
        ack_.set_exception(failure<QuibException>(e.what()));
      }
      std::lock_guard<std::mutex> lock(mutex_);
      lost_ = true;
      wake_.notify_all();
    }
  }

  void dispatch(const ua::ReceivedMessage& message) {
    Pending p;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = pending_.find(message.requestId);
      if (it == pending_.end()) {
        return;  // late or unknown: dropped
      }
      p = std::move(it->second);
      pending_.erase(it);
      wake_.notify_all();
    }
    if (message.failure) {
      deliver(p, nullptr,
              failure<QuibException>(ua::statusCodeName(message.failure->status) +
                                     (message.failure->reason.empty() ? "" : ": " + message.failure->reason)));
      return;
    }
    const ResponseCheck check = checkResponse(message.body);
    if (check.sessionLost) {
      std::lock_guard<std::mutex> lock(mutex_);
      lost_ = true;
      wake_.notify_all();
    }
    deliver(p, check.error ? nullptr : message.body, check.error);
  }

  void deliver(Pending& p, SharedBytes body, boost::exception_ptr error) {
    if (p.internal) {
      p.completion(std::move(body), error);
    } else {
      complete(p.completion, std::move(body), error);
    }
  }

  const std::string endpoint_;
  const EndpointAddress address_;
  const OpcUaClientSettings settings_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool closed_ = false;
  bool active_ = false;
  bool lost_ = false;
  std::deque<Queued> queue_;
  std::map<std::uint32_t, Pending> pending_;
  std::vector<promise<void>> connectWaiters_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::vector<std::function<void()>> sessionHooks_;

  // Connection thread only.
  std::thread connectionThread_;
  ua::TcpSocket socket_;
  ua::ChannelWriter writer_;
  ua::TransportLimits ownLimits_;
  ua::SendLimits sendLimits_;
  ua::RawNodeId authenticationToken_;
  std::uint32_t requestId_ = 0;
  std::uint32_t requestHandle_ = 0;
  std::uint32_t currentToken_ = 0;
  std::optional<std::uint32_t> previousToken_;
  SteadyDeadline renewAt_;
  SteadyDeadline channelExpiry_;
  future<SharedBytes> renewal_;
  milliseconds keepAliveIdle_{5000};
  SteadyDeadline lastSend_;
  std::atomic<bool> keepAliveSent_{false};
  promise<ua::TransportLimits> ack_;
  future<ua::TransportLimits> ackFuture_;

  // Reader thread only.
  std::thread reader_;
  ua::ChannelReader reader_channel_;

  SerialExecutor completions_;
  SerialExecutor notifier_;
};

std::shared_ptr<OpcUaClient> OpcUaClient::create(const std::string& endpointUrl, OpcUaClientSettings settings) {
  auto impl = std::make_shared<Impl>(endpointUrl, settings);
  impl->start();
  return std::shared_ptr<OpcUaClient>(new OpcUaClient(impl));
}

OpcUaClient::OpcUaClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpcUaClient::~OpcUaClient() { impl_->close(); }

const std::string& OpcUaClient::endpoint() const { return impl_->endpoint(); }

namespace {

template <class Response, class Request>
future<Response> request(OpcUaClient& client, const Request& request, SteadyDeadline submitDeadline,
                         std::int64_t replyTimeMs) {
  Bytes body;
  ua::Encoder encoder(body);
  ua::encodeFieldsAfterHeader(encoder, request);
  auto done = std::make_shared<promise<Response>>();
  auto result = done->get_future();
  client.submit(Request::ENCODING_ID, std::move(body), submitDeadline, replyTimeMs,
                [done](SharedBytes bytes, boost::exception_ptr error) {
                  if (error) {
                    done->set_exception(error);
                    return;
                  }
                  try {
                    done->set_value(decodeResponse<Response>(bytes));
                  } catch (...) {
                    done->set_exception(handledFailure());
                  }
                });
  return result;
}

}  // namespace

future<ua::CallResponse> OpcUaClient::callMethodsAsync(const ua::CallMethodRequest* requests, std::size_t count,
                                                       SteadyDeadline submitDeadline, std::int64_t replyTimeMs) {
  ua::CallRequest call;
  call.methodsToCall.assign(requests, requests + count);
  return request<ua::CallResponse>(*this, call, submitDeadline, replyTimeMs);
}

future<ua::WriteResponse> OpcUaClient::writeAsync(const ua::WriteValue* values, std::size_t count,
                                                  SteadyDeadline submitDeadline, std::int64_t replyTimeMs) {
  ua::WriteRequest write;
  write.nodesToWrite.assign(values, values + count);
  return request<ua::WriteResponse>(*this, write, submitDeadline, replyTimeMs);
}

future<ua::ReadResponse> OpcUaClient::readAsync(const ua::ReadValueId* nodes, std::size_t count,
                                                SteadyDeadline submitDeadline, std::int64_t replyTimeMs) {
  ua::ReadRequest read;
  read.nodesToRead.assign(nodes, nodes + count);
  return request<ua::ReadResponse>(*this, read, submitDeadline, replyTimeMs);
}

void OpcUaClient::submit(std::uint32_t requestTypeId, std::vector<std::uint8_t> body, SteadyDeadline submitDeadline,
                         std::int64_t replyTimeMs, Completion completion) {
  impl_->submit(requestTypeId, std::move(body), submitDeadline, replyTimeMs, std::move(completion));
}

future<void> OpcUaClient::asyncConnect() { return impl_->asyncConnect(); }

rr::ListenerRegistration OpcUaClient::addConnectionCallback(std::function<void(bool)> callback) {
  return impl_->addCallback(std::move(callback));
}

void OpcUaClient::addSessionHook(std::function<void()> hook) { impl_->addSessionHook(std::move(hook)); }

bool OpcUaClient::isConnected() const { return impl_->isConnected(); }

std::shared_ptr<SubscriptionSet> OpcUaClient::subscriptionSet() {
  std::lock_guard<std::mutex> lock(subscriptionsMutex_);
  if (!subscriptions_) {
    subscriptions_ = std::make_shared<SubscriptionSet>(weak_from_this());
    std::weak_ptr<SubscriptionSet> weak = subscriptions_;
    addSessionHook([weak] {
      if (auto set = weak.lock()) {
        set->onSessionActivated();
      }
    });
    if (isConnected()) {
      subscriptions_->onSessionActivated();
    }
  }
  return subscriptions_;
}

void OpcUaClient::close() { impl_->close(); }

}  // namespace util
}  // namespace quib
}  // namespace tavo
