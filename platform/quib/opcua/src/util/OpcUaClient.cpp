/*
 * Runs an OPC UA client whose connection is driven by one thread. Callers put encoded requests
 * into a queue; the thread establishes a session, serves the queue until the connection is lost,
 * fails what was sent, and retries after a pause until it is closed. One mutex guards the queue
 * and the closed, active, lost and refusal states, and a condition variable wakes the thread when
 * they change. Callers' completions go to an executor of their own, while answers to the
 * connection's own requests are handled directly. The typed calls near the end wrap this in
 * encoding, decoding and a future.
 */
#include <quib/opcua/util/HandledFailure.h>
#include <quib/opcua/util/OpcUaClient.h>
#include <quib/opcua/util/SaturatingDeadline.h>

#include "ua/Services.h"
#include "util/ConnectionListeners.h"
#include "util/EndpointAddress.h"
#include "util/ProtocolStack.h"
#include "util/RequestTable.h"
#include "util/ResponseCheck.h"
#include "util/SubmitQueue.h"
#include "util/SubscriptionSet.h"

#include <quib/QuibException.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/SerialExecutor.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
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

// Added to a caller's reply time, both for our own timer and for the limit passed to the stack:
// 1000 ms becomes 1200 ms.
constexpr std::int64_t REPLY_TIMER_MARGIN_MS = 200;

// What a server answers when it refuses our security or our identity: trying again changes
// nothing until its configuration does.
bool isRefusal(ua::StatusCode status) {
  // The low 16 bits of a status code carry additional information, so they are masked off before
  // comparing.
  switch (status & 0xFFFF0000u) {
    case ua::status::BadSecurityModeRejected:
    case ua::status::BadSecurityPolicyRejected:
    case ua::status::BadSecurityChecksFailed:
    case ua::status::BadIdentityTokenInvalid:
    case ua::status::BadIdentityTokenRejected:
    case ua::status::BadUserAccessDenied:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A connection's life on its own thread: connecting (UA-TCP, secure channel, session, each
// step bounded), serving the queued requests with their timers, the channel renewals and the
// session keep-alives, and reconnecting with backoff; at the end closing the session and the
// channel. The protocol's layers for each connection are a ProtocolStack.
class OpcUaClient::Impl : public std::enable_shared_from_this<Impl> {
 public:
  // A malformed endpoint throws std::invalid_argument here, before a thread exists. `address_` is
  // parsed from `endpoint_`, so that member must stay declared first.
  Impl(std::string endpoint, OpcUaClientSettings settings)
      : endpoint_(std::move(endpoint)),
        address_(parseEndpointAddress(endpoint_)),
        settings_(settings),
        listeners_(std::make_shared<ConnectionListeners>()) {}

  void start() {
    connectionThread_ = std::thread([this] { run(); });
  }

  const std::string& endpoint() const { return endpoint_; }

  // Accepts requests with or without a session: a queued one waits for activation until its submit
  // deadline. After closing or during a refusal it fails at once.
  void submit(std::uint32_t typeId, Bytes body, SteadyDeadline submitDeadline, std::int64_t replyTimeMs,
              Completion completion) {
    SubmitQueue::Request q;
    q.typeId = typeId;
    q.body = std::move(body);
    q.submitDeadline = submitDeadline;
    // Kept only for the timeout text and rounded up, so 1999.2 ms left reads as 2000. It is
    // negative for a deadline already past, which expireQueued shows as 0.
    q.submitWaitMs = std::chrono::ceil<milliseconds>(submitDeadline - Clock::now()).count();
    q.replyTimeMs = replyTimeMs;
    q.completion = std::move(completion);
    boost::exception_ptr refused;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The check and the push share one lock. Otherwise a request could enter the queue after
      // settleRefusal or shutdown had emptied it, and miss its failure.
      if (!closed_ && !refusal_) {
        queue_.push(std::move(q));
        wake_.notify_all();
        return;
      }
      refused = closed_ ? failure<QuibException>(CONNECTION_CLOSED) : failure<RefusedException>(refusal_->what());
    }
    // Called without the lock, because complete may run the completion on this very thread, and
    // that may submit again.
    complete(q.completion, nullptr, refused);
  }

  future<void> asyncConnect() { return listeners_->whenActive(); }

  rr::ListenerRegistration addCallback(std::function<void(bool)> callback) {
    return listeners_->add(std::move(callback));
  }

  // Hooks run on the connection thread at each activation, in the order added. One added while a
  // session is active first runs at the next activation, so the caller must cover the current one
  // itself.
  void addSessionHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    sessionHooks_.push_back(std::move(hook));
  }

  bool isConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
  }

  // Only the first call does the work; a later one returns at once, without waiting for the first
  // to finish.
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
    // Comes after the join because shutdown still posts failures on the connection thread.
    completions_.close();
  }

 private:
  using Pending = RequestTable::Pending;
  // close() was called while connecting.
  struct Closing {};
  // The answer to a request the connection thread waits for.
  struct Answer {
    // Set under the mutex together with the result, so whoever sees it true also sees the bytes or
    // the error.
    bool done = false;
    SharedBytes bytes;
    boost::exception_ptr error;
  };

  // --- completion -----------------------------------------------------------------------

  void complete(const Completion& completion, SharedBytes body, boost::exception_ptr error) {
    // The task is handed over as an lvalue, so it is still intact to run here when the executor no
    // longer takes it.
    auto task = [completion, body = std::move(body), error] { completion(body, error); };
    if (!completions_.post(task)) {
      task();
    }
  }

  // Internal completions run directly: call waits for its answer on the connection thread and must
  // not depend on callers' completions finishing first. As call's completion takes the mutex, its
  // request must be delivered without it.
  void deliver(Pending& p, SharedBytes body, boost::exception_ptr error) {
    if (p.internal) {
      p.completion(std::move(body), error);
    } else {
      complete(p.completion, std::move(body), error);
    }
  }

  // --- attempts, backoff, shutdown ----------------------------------------------------------

  void run() {
    // Doubles after each round up to the maximum: with 1 s and 30 s the waits would be 1, 2, 4, 8,
    // 16, 30, 30 s.
    milliseconds backoff = settings_.firstBackoff;
    std::string loggedFailure;
    while (!isClosing()) {
      std::string reason;
      std::optional<ua::UaError> refusal;
      Clock::time_point activeSince{};
      try {
        establish();
        activeSince = Clock::now();
        // After a success the next failure is logged again, even with the same text as before.
        loggedFailure.clear();
        serve();
      } catch (const Closing&) {
      } catch (const ua::UaError& e) {
        reason = e.what();
        if (isRefusal(e.status())) {
          refusal = e;
        }
      } catch (const std::exception& e) {
        reason = e.what();
      }
      if (isClosing()) {
        break;  // shutdown() closes the session and the channel first
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // serve returns normally when the connection is lost, so the reason has to be fetched
        // here, before dropConnection clears it.
        if (reason.empty() && lost_) {
          reason = lost_->what();
        }
      }
      const bool wasActive = dropConnection("BadConnectionClosed: connection to " + endpoint_ + " lost");
      if (wasActive) {
        losses_.write(log::Severity::Warn, "OPC UA connection to " + endpoint_ + " lost: " + reason);
        listeners_->lost();
        // A session that broke sooner keeps the grown backoff, so a server that accepts and drops
        // us at once is not hammered.
        if (Clock::now() - activeSince >= settings_.maxBackoff) {
          backoff = settings_.firstBackoff;  // it held for a while: come back soon
        }
      } else if (reason != loggedFailure) {
        writeLog(log::Severity::Warn, "OPC UA connection to " + endpoint_ + " failed: " + reason);
        loggedFailure = reason;
      }
      // Runs after failures of every kind: one that is no refusal clears the earlier refusal, and
      // requests may queue again.
      settleRefusal(refusal);
      waitBeforeRetrying(backoff);
      backoff = std::min(backoff * 2, settings_.maxBackoff);
    }
    shutdown();
  }

  // The last attempt ended with the server's refusal, or not: while it refuses, what waits for
  // the session and what comes fails with the refusal at once.
  void settleRefusal(const std::optional<ua::UaError>& refusal) {
    std::vector<SubmitQueue::Request> refused;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set in the same locked step that empties the queue, so submit either lands in `refused` or
      // sees the refusal.
      refusal_ = refusal;
      if (refusal) {
        refused = queue_.takeAll();
      }
    }
    for (SubmitQueue::Request& q : refused) {
      complete(q.completion, nullptr, failure<RefusedException>(refusal->what()));
    }
    listeners_->refused(refusal ? std::optional<std::string>(refusal->what()) : std::nullopt);
  }

  bool isClosing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }

  void waitBeforeRetrying(milliseconds backoff) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = Clock::now() + backoff;
    // Loops because a new request also wakes it; only closing or the full backoff ends the wait.
    while (!closed_ && Clock::now() < until) {
      expireQueued(lock);
      wake_.wait_until(lock, std::min(until, queue_.nextDeadline()));
    }
  }

  // Fails the queued requests whose submit deadline passed (while no session is active).
  void expireQueued(std::unique_lock<std::mutex>&) {
    for (SubmitQueue::Request& q : queue_.expire(Clock::now())) {
      complete(q.completion, nullptr,
               failure<TimeoutException>("BadTimeout: not connected to " + endpoint_ + " within " +
                                         std::to_string(std::max<std::int64_t>(0, q.submitWaitMs)) + " ms"));
    }
  }

  // Waits until `done` holds, for at most `step`; meanwhile queued requests expire. Throws
  // Closing (unless closing is what waits), the error that lost the connection, or UaError
  // BadTimeout naming `what`.
  void await(const std::function<bool()>& done, const std::string& what, milliseconds step, bool whileClosing = false) {
    const auto deadline = Clock::now() + step;
    std::unique_lock<std::mutex> lock(mutex_);
    // `done` is tested first, so an answer that arrived just before a loss or the deadline still
    // counts. It is called with the mutex held and must not lock it itself.
    while (!done()) {
      if (closed_ && !whileClosing) {
        throw Closing();
      }
      if (lost_) {
        throw *lost_;
      }
      if (Clock::now() >= deadline) {
        throw ua::UaError(ua::status::BadTimeout,
                          "no " + what + " from " + endpoint_ + " within " + std::to_string(step.count()) + " ms");
      }
      expireQueued(lock);
      // Sleeps no longer than the next queued deadline, so a caller's timeout is not held up by a
      // slow step.
      wake_.wait_until(lock, std::min(deadline, queue_.nextDeadline()));
    }
  }

  // Locks although it changes nothing: a notification sent between await's test of `done` and its
  // wait would otherwise be missed until the deadline.
  void wakeUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_all();
  }

  // The first error that ends the connection is its reason.
  void markLost(const ua::UaError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!lost_) {
      lost_ = error;
    }
    wake_.notify_all();
  }

  // UA-TCP, secure channel, session; then the session hooks and the listeners.
  void establish() {
    // The function passed in lets closing interrupt the connect by throwing, and lets queued
    // requests expire meanwhile.
    ua::TcpSocket socket = ua::TcpSocket::connect(address_.host, address_.port, settings_.connectTimeout, [this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (closed_) {
        throw Closing();
      }
      expireQueued(lock);  // the handshake may be slow
    });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Cleared before the new stack exists, because the stack's events may set it again from then
      // on.
      lost_.reset();
    }
    ProtocolStack::Events events;
    events.changed = [this] { wakeUp(); };
    events.lost = [this](const ua::UaError& error) { markLost(error); };
    events.deliver = [this](Pending& p, SharedBytes bytes, boost::exception_ptr error) {
      deliver(p, std::move(bytes), error);
    };
    auto stack = std::make_shared<ProtocolStack>(endpoint_, settings_, std::move(socket), requests_, events);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stack_ = stack;
    }
    // The steps build on each other: limits, then channel, then a session created and activated in
    // it. Each has its own timeout, and a failure in one leaves by exception to run, which drops
    // the connection.
    stack->hello();
    await([&] { return stack->acknowledged(); }, "acknowledgement", settings_.stepTimeout);
    stack->openChannel(ua::SecurityTokenRequestType::Issue);
    await([&] { return stack->channel().state() == ua::SecureChannel::State::Open; }, "secure channel",
          settings_.stepTimeout);
    ua::Session& session = stack->session();
    // The answer to the creation yields the activation request, so the two calls cannot be
    // swapped.
    const ua::ActivateSessionRequest activate = session.created(
        call<ua::CreateSessionResponse>(*stack, session.createRequest(), "session", settings_.stepTimeout));
    session.activated(call<ua::ActivateSessionResponse>(*stack, activate, "activation", settings_.stepTimeout));

    // Active before the hooks run: what they do not see (a subscription added meanwhile) finds
    // the session active.
    std::vector<std::function<void()>> hooks;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      active_ = true;
      refusal_.reset();
      // Copied so that the hooks run without the mutex and may use the client, for instance to
      // submit requests.
      hooks = sessionHooks_;
    }
    for (const auto& hook : hooks) {
      hook();
    }
    // Comes last, so futures from asyncConnect become ready only after the hooks have run.
    listeners_->activated();
  }

  // A request of the connection's own, sent at once and waited for.
  template <class Response, class Request>
  Response call(ProtocolStack& stack, const Request& request, const std::string& what, milliseconds step,
                bool whileClosing = false) {
    // Shared with the completion, because await may throw while the request is still pending.
    // dropConnection then fails that request later and writes to the answer after this call has
    // gone.
    auto answer = std::make_shared<Answer>();
    Pending p;
    p.internal = true;
    p.completion = [this, answer](SharedBytes bytes, boost::exception_ptr error) {
      std::lock_guard<std::mutex> lock(mutex_);
      answer->done = true;
      answer->bytes = std::move(bytes);
      answer->error = error;
      wake_.notify_all();
    };
    Bytes body;
    ua::Encoder encoder(body);
    ua::encodeFieldsAfterHeader(encoder, request);
    // No limit is passed along and `p` gets no deadline; the wait below is what bounds the
    // request.
    stack.send(Request::ENCODING_ID, body, std::move(p), 0);
    await([&] { return answer->done; }, what, step, whileClosing);
    if (answer->error) {
      boost::rethrow_exception(answer->error);
    }
    return decodeResponse<Response>(answer->bytes);
  }

  // Sends queued requests, runs the reply timers, renews the channel and keeps the session
  // alive, each on its own deadline, until the connection is lost or closed. With the session
  // active every queued request goes out, its submit deadline passed or not.
  void serve() {
    // A plain reference is enough, as only this thread replaces `stack_`.
    ProtocolStack& stack = *stack_;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closed_ && !lost_) {
      const auto now = Clock::now();
      // Timers are looked at on each pass, so a long queue does not delay the timeouts of requests
      // already sent.
      RequestTable::Expired expired = requests_.expire(now);
      for (Pending& p : expired.timedOut) {
        deliver(p, nullptr,
                failure<TimeoutException>("BadTimeout: no response within " + std::to_string(p.replyTimeMs) + " ms"));
      }
      // Here the whole connection is given up, not a single request; run takes the reason from
      // `lost_`.
      if (expired.lostReason) {
        lost_ = ua::UaError(ua::status::BadTimeout, *expired.lostReason);
        break;
      }
      if (!queue_.empty()) {
        SubmitQueue::Request q = queue_.pop();
        // Sending may block on the socket, so the mutex is released for submit, isConnected and
        // the stack's events. Afterwards the loop starts over, since any state may have changed.
        lock.unlock();
        sendQueued(stack, q);
        lock.lock();
        continue;
      }
      if (now >= stack.channel().renewAt()) {
        lock.unlock();
        stack.openChannel(ua::SecurityTokenRequestType::Renew);
        lock.lock();
        continue;
      }
      if (now >= stack.session().keepAliveDue()) {
        lock.unlock();
        sendKeepAlive(stack);
        lock.lock();
        continue;
      }
      // Sleeps until the earliest timer; a new request, a loss or closing wakes it sooner.
      wake_.wait_until(lock,
                       std::min({requests_.nextDeadline(), stack.channel().renewAt(), stack.session().keepAliveDue()}));
    }
  }

  void sendQueued(ProtocolStack& stack, SubmitQueue::Request& q) {
    Pending p;
    p.completion = std::move(q.completion);
    p.replyTimeMs = q.replyTimeMs;
    // Zero, negative and very large reply times mean no timer. With 1500 the deadline is 1700 ms
    // from now, and send gets 1700 as well.
    const bool timed = q.replyTimeMs > 0 && q.replyTimeMs <= NO_LIMIT_ABOVE_MS;
    if (timed) {
      p.deadline = Clock::now() + milliseconds(q.replyTimeMs + REPLY_TIMER_MARGIN_MS);
    }
    // Copied before `p` is moved into send, because a request found too large must still be
    // answered below.
    const Completion completion = p.completion;
    try {
      stack.send(q.typeId, q.body, std::move(p), timed ? q.replyTimeMs + REPLY_TIMER_MARGIN_MS : 0);
    } catch (const ua::UaError& e) {
      if (e.status() != ua::status::BadRequestTooLarge) {
        throw;  // the connection is gone; the request fails with the others
      }
      complete(completion, nullptr, failure<QuibException>(e.what()));  // refused before its first byte
    }
  }

  // Sends without waiting, so requests keep flowing. The deadline and loss reason make a missing
  // answer count against the connection, not just this request.
  void sendKeepAlive(ProtocolStack& stack) {
    Pending p;
    p.internal = true;
    p.deadline = Clock::now() + settings_.keepAliveAnswer;
    p.lossReason = "no answer to the keep-alive within " + std::to_string(settings_.keepAliveAnswer.count()) + " ms";
    // The content of the answer does not matter, so there is nothing to do with it.
    p.completion = [](SharedBytes, boost::exception_ptr) {};
    Bytes body;
    ua::Encoder encoder(body);
    ua::encodeFieldsAfterHeader(encoder, ua::Session::keepAliveRequest());
    stack.send(ua::ReadRequest::ENCODING_ID, body, std::move(p), settings_.keepAliveAnswer.count());
  }

  // Closes the connection and fails what was sent (the stack's own requests with it, before it
  // goes). True when the session was active.
  bool dropConnection(const std::string& failureText) {
    std::shared_ptr<ProtocolStack> stack;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Taken out under the lock but stopped outside it, since the stack's events lock the same
      // mutex.
      stack.swap(stack_);
    }
    if (stack) {
      stack->stop();
    }
    // Emptied only after the stack has stopped. The table is shared with the next stack, so
    // leftovers would carry over into the new connection.
    for (Pending& p : requests_.takeAll()) {
      deliver(p, nullptr, failure<QuibException>(failureText));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const bool wasActive = active_;
    active_ = false;
    lost_.reset();
    return wasActive;
  }

  // The last reference is gone: CloseSession (waited for briefly) and CloseSecureChannel, then
  // everything left fails.
  void shutdown() {
    std::shared_ptr<ProtocolStack> stack;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only a session that is active and not lost can be closed politely; otherwise the wait
      // would be for nothing.
      stack = active_ && !lost_ ? stack_ : nullptr;
    }
    if (stack) {
      try {
        // The last argument lets await go on although `closed_` is set; without it the call would
        // throw Closing at once.
        call<ua::CloseSessionResponse>(*stack, ua::Session::closeRequest(), "session close", settings_.closeSessionWait,
                                       true);
      } catch (const std::exception&) {
        // closed on our side all the same
      }
      try {
        stack->closeChannel();
      } catch (const std::exception&) {
      }
      stack.reset();
    }
    dropConnection(CONNECTION_CLOSED);
    std::vector<SubmitQueue::Request> queued;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued = queue_.takeAll();
    }
    for (SubmitQueue::Request& q : queued) {
      complete(q.completion, nullptr, failure<QuibException>(CONNECTION_CLOSED));
    }
    listeners_->closed();
  }

  const std::string endpoint_;
  const EndpointAddress address_;
  const OpcUaClientSettings settings_;
  const std::shared_ptr<ConnectionListeners> listeners_;
  // Requests sent and not yet answered; each stack gets a reference to it.
  RequestTable requests_;
  RateLimitedLog losses_;

  // Guards the flags, the queue, the hooks and changes of `stack_`; it is not recursive.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool closed_ = false;
  bool active_ = false;
  std::optional<ua::UaError> lost_;     // why the connection ends
  std::optional<ua::UaError> refusal_;  // why the server refused the last attempt
  // Outlives single connections: what waits here is sent by the next session unless it expires or
  // is refused first.
  SubmitQueue queue_;
  std::vector<std::function<void()>> sessionHooks_;
  std::shared_ptr<ProtocolStack> stack_;  // set and reset by the connection thread

  std::thread connectionThread_;
  // Keeps callers' completions off the connection thread, so a slow one does not hold up timers
  // and sending.
  SerialExecutor completions_;
};

// Returns without waiting for a connection; only an invalid endpoint makes it throw at this point.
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
  // Encoded before returning, so the request need not outlive this call.
  Bytes body;
  ua::Encoder encoder(body);
  ua::encodeFieldsAfterHeader(encoder, request);
  // Shared because a std::function must be copyable and a promise is not.
  auto done = std::make_shared<promise<Response>>();
  auto result = done->get_future();
  client.submit(Request::ENCODING_ID, std::move(body), submitDeadline, replyTimeMs,
                [done](SharedBytes bytes, boost::exception_ptr error) {
                  if (error) {
                    done->set_exception(error);
                    return;
                  }
                  try {
                    // A response that cannot be decoded, or that the check refuses, fails the
                    // future; an exception here must not escape into the executor.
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
  // Copies `count` elements, so the array has to stay valid only during the call; writeAsync and
  // readAsync do the same.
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

// The raw entry point: `body` holds the request's fields without the request header, as
// encodeFieldsAfterHeader writes them.
void OpcUaClient::submit(std::uint32_t requestTypeId, std::vector<std::uint8_t> body, SteadyDeadline submitDeadline,
                         std::int64_t replyTimeMs, Completion completion) {
  impl_->submit(requestTypeId, std::move(body), submitDeadline, replyTimeMs, std::move(completion));
}

future<void> OpcUaClient::asyncConnect() { return impl_->asyncConnect(); }

rr::ListenerRegistration OpcUaClient::addConnectionCallback(std::function<void(bool)> callback) {
  return impl_->addCallback(std::move(callback));
}

void OpcUaClient::addSessionHook(std::function<void()> hook) { impl_->addSessionHook(std::move(hook)); }

// Only a snapshot: the session may be gone by the time the caller acts on it.
bool OpcUaClient::isConnected() const { return impl_->isConnected(); }

// Created on first use and then shared by all callers. The set refers back to the client weakly,
// so the two do not keep each other alive.
std::shared_ptr<SubscriptionSet> OpcUaClient::subscriptionSet() {
  std::lock_guard<std::mutex> lock(subscriptionsMutex_);
  if (!subscriptions_) {
    subscriptions_ = std::make_shared<SubscriptionSet>(weak_from_this());
    std::weak_ptr<SubscriptionSet> weak = subscriptions_;
    // The hook is added before isConnected is asked. An activation that copied its hooks too early
    // has already set the active flag, so the check below catches it. Both may happen for one
    // session, so onSessionActivated can be called twice.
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
