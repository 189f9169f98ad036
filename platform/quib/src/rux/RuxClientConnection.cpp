#include <quib/rux/RuxClientConnection.h>

#include <quib/QuibException.h>
#include <quib/rux/RuxQuib.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/Deadline.h>
#include <quib/util/QoSUtil.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/ThreadPool.h>

#include <boost/throw_exception.hpp>

#include "rux.pb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "RuxReactor.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace rr {
namespace {

using Clock = std::chrono::steady_clock;
using util::Deadline;
constexpr int RECONNECT_IVL_MS = 100;
constexpr int RECONNECT_IVL_MAX_MS = 500;
constexpr int CONNECT_TIMEOUT_MS = 2000;
// Replies read per pass, so that one busy client does not hold up the others.
constexpr int MAX_READS_PER_PASS = 256;
// The socket refused a request (its pipe is full): try again after this long at the latest.
constexpr std::chrono::milliseconds RETRY_INTERVAL{10};

std::int64_t replyTimeOf(const qos::QoSList& qos, const RuxSettings& settings) {
  std::int64_t ms = util::getReplyTimeQoS(qos);
  if (ms == util::NO_REPLY_TIME && settings.rrCallTimeoutSec >= 0) {
    ms = Deadline::secondsToMs(settings.rrCallTimeoutSec);
  }
  return std::max<std::int64_t>(ms, 0);
}

}  // namespace

class RuxClientConnection::Impl : public rux_detail::IoHandler,
                                  public std::enable_shared_from_this<RuxClientConnection::Impl> {
 public:
  Impl(std::shared_ptr<RuxQuib> ruxQuib, const network::uri& uri, std::uint32_t typeHash, const qos::QoSList& qos,
       const RuxSettings& settings)
      : quib_(std::move(ruxQuib)),
        path_(uri.path()),
        typeHash_(typeHash),
        replyTimeMs_(replyTimeOf(qos, settings)),
        reactor_(quib_->reactor()),
        socket_(quib_->getContext(), zmq::socket_type::dealer),
        strand_(std::make_shared<util::Strand>(quib_->completions())) {
    const int heartbeat = settings.rrHeartbeatIvlMs;
    socket_.set(zmq::sockopt::linger, 0);
    socket_.set(zmq::sockopt::immediate, 1);  // never queue for a connection that is not up
    socket_.set(zmq::sockopt::reconnect_ivl, RECONNECT_IVL_MS);
    socket_.set(zmq::sockopt::reconnect_ivl_max, RECONNECT_IVL_MAX_MS);
    socket_.set(zmq::sockopt::connect_timeout, CONNECT_TIMEOUT_MS);
    socket_.set(zmq::sockopt::heartbeat_ivl, heartbeat);
    socket_.set(zmq::sockopt::heartbeat_timeout, 3 * heartbeat);
    socket_.set(zmq::sockopt::heartbeat_ttl, 3 * heartbeat);
    monitor_.reset(new rux_detail::ConnectionMonitor(quib_->getContext(), socket_, uri));
    rux_detail::connectTo(socket_, uri);
  }

  void start() { reactor_.add(shared_from_this()); }

  void send(zmq::message_t&& payload, const std::string& trace, Completion completion) {
    std::string refusal;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      refusal = refusalLocked();
      if (refusal.empty()) {
        inbox_.push_back(
            Request{++lastId_, std::move(payload), trace, std::move(completion), Deadline::after(replyTimeMs_)});
      }
    }
    if (refusal.empty()) {
      reactor_.wake(*this);
      return;
    }
    Outcome outcome;
    outcome.error = boost::copy_exception(QuibException(refusal));
    completion(outcome);
  }

  future<void> asyncConnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string refusal = refusalLocked();
    if (!refusal.empty()) return makeExceptionalFuture<void>(QuibException(refusal));
    if (connected_) return makeReadyFuture();
    connectPromises_.emplace_back();
    return connectPromises_.back().get_future();
  }

  ListenerRegistration addListener(ConnectionListener listener) {
    auto entry = std::make_shared<ListenerEntry>();
    entry->listener = std::move(listener);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listeners_.push_back(entry);
    }
    std::weak_ptr<Impl> weak = shared_from_this();
    return ListenerRegistration([weak, entry] {
      // Let go of here unless withdrawn from within itself, not on the strand that holds the entry.
      if (!entry->gate.close()) entry->listener = nullptr;
      if (auto self = weak.lock()) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        auto& list = self->listeners_;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
      }
    });
  }

  bool isConnected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
  }

  std::int64_t replyTimeMs() const { return replyTimeMs_; }
  const std::shared_ptr<RuxQuib>& quib() const { return quib_; }
  void completeOnIoThread() { completeOnIoThread_ = true; }

  void close() {
    std::vector<promise<void>> promises;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      promises.swap(connectPromises_);
    }
    // Fails what is pending and closes the sockets (later when closed from a completion on the
    // reactor's thread). Closed again (the destructor after close()), it waits all the same until
    // the reactor has let go of it, so that it ends with its owner.
    reactor_.remove(shared_from_this());
    for (auto& p : promises) p.set_exception(boost::copy_exception(QuibException("client closed")));
  }

 private:
  struct Request {
    std::uint64_t id;
    zmq::message_t payload;
    std::string trace;
    Completion completion;
    Deadline deadline;
  };
  struct ListenerEntry {
    ConnectionListener listener;
    util::CallbackGate gate;
  };

  std::vector<zmq::socket_t*> sockets() override { return {&socket_, &monitor_->socket()}; }

  Clock::time_point service(Clock::time_point now) override {
    takeInbox();
    std::vector<zmq::message_t> frames;
    rux_detail::ConnectionMonitor::Event event;
    while (monitor_->next(event)) {
      if (event == rux_detail::ConnectionMonitor::Event::Connected) setConnected(true);
      if (event == rux_detail::ConnectionMonitor::Event::Disconnected) setConnected(false);
    }
    for (int i = 0; i < MAX_READS_PER_PASS && rux_detail::receiveMultipart(socket_, frames); ++i) onReply(frames);
    const bool blocked = connected_ && !flush();
    now = Clock::now();
    expire(now);
    return nextDue(now, blocked);
  }

  // The loop that served this client ended: what waits and what comes later fails with why.
  void ended(const std::string& reason) override {
    const QuibException failure("I/O loop ended: " + reason);
    auto promises = std::make_shared<std::vector<promise<void>>>();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      endReason_ = failure.what();
      promises->swap(connectPromises_);
    }
    strand_->post([promises, failure] {
      for (auto& p : *promises) p.set_exception(boost::copy_exception(failure));
    });
  }

  void detach() override {
    takeInbox();
    std::string reason;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reason = endReason_.empty() ? "client closed" : endReason_;
    }
    for (auto& request : unsent_) fail(request, QuibException(reason));
    for (auto& entry : inflight_) fail(entry.second, QuibException(reason));
    unsent_.clear();
    inflight_.clear();
    monitor_.reset();
    socket_.close();
  }

  // Every request of the client has the same reply time, so both queues are in deadline order
  // (requests are numbered in sending order): only their first entries can be due.
  Clock::time_point nextDue(Clock::time_point now, bool blocked) const {
    auto earliest = blocked ? now + RETRY_INTERVAL : Clock::time_point::max();
    if (!unsent_.empty()) earliest = std::min(earliest, unsent_.front().deadline.at());
    if (!inflight_.empty()) earliest = std::min(earliest, inflight_.begin()->second.deadline.at());
    return earliest;
  }

  // Why a request or a connection wait is refused at once; empty when it is not.
  std::string refusalLocked() const {
    if (closed_) return "client closed";
    return endReason_;
  }

  void takeInbox() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& request : inbox_) unsent_.push_back(std::move(request));
    inbox_.clear();
  }

  // Sends what waits; false when the socket refused a request (its pipe is full).
  bool flush() {
    while (!unsent_.empty()) {
      Request& request = unsent_.front();
      ::tavo::quib::rux::rr::RuxHeader header;
      header.set_typehash(typeHash_);
      header.set_sampleseq(request.id);
      // A reply time of 0 is a caller that does not wait: its request is executed all the same.
      if (replyTimeMs_ > 0 && !request.deadline.isNever()) header.set_replytimems(request.deadline.remainingMs());
      if (!request.trace.empty()) header.set_trace(request.trace);
      std::vector<zmq::message_t> frames;
      frames.emplace_back(path_.data(), path_.size());
      const std::string headerBytes = header.SerializeAsString();
      frames.emplace_back(headerBytes.data(), headerBytes.size());
      frames.push_back(std::move(request.payload));
      if (!rux_detail::sendMultipart(socket_, frames)) {
        request.payload = std::move(frames.back());  // not queued: keep it for later
        return false;
      }
      const std::uint64_t id = request.id;
      inflight_.emplace(id, std::move(request));
      unsent_.pop_front();
    }
    return true;
  }

  void onReply(std::vector<zmq::message_t>& frames) {
    if (frames.size() < 3) return;
    ::tavo::quib::rux::rr::RuxHeader header;
    if (!header.ParseFromArray(frames[1].data(), static_cast<int>(frames[1].size()))) return;
    auto it = inflight_.find(header.sampleseq());
    if (it == inflight_.end()) return;  // timed out or failed before: dropped
    auto outcome = std::make_shared<Outcome>();
    outcome->payload = std::move(frames[2]);
    complete(it->second, outcome);
    inflight_.erase(it);
  }

  void setConnected(bool state) {
    auto promises = std::make_shared<std::vector<promise<void>>>();
    std::vector<std::shared_ptr<ListenerEntry>> listeners;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (connected_ == state) return;
      connected_ = state;
      if (state) promises->swap(connectPromises_);
      listeners = listeners_;
    }
    if (!state) {
      for (auto& entry : inflight_) fail(entry.second, QuibException("connection lost"));
      inflight_.clear();
    }
    strand_->post([promises, listeners, state, log = log_] {
      for (auto& p : *promises) p.set_value();
      for (auto& entry : listeners) {
        entry->gate.run([&] {
          try {
            entry->listener(state);
          } catch (...) {
            log->writeCurrentException("connection listener");
          }
        });
      }
    });
  }

  void expire(Clock::time_point now) {
    while (!unsent_.empty() && unsent_.front().deadline.passed(now)) {
      fail(unsent_.front(), TimeoutException("timeout"));
      unsent_.pop_front();
    }
    while (!inflight_.empty() && inflight_.begin()->second.deadline.passed(now)) {
      fail(inflight_.begin()->second, TimeoutException("timeout"));
      inflight_.erase(inflight_.begin());
    }
  }

  template <class E>
  void fail(Request& request, const E& exception) {
    auto outcome = std::make_shared<Outcome>();
    outcome->error = boost::copy_exception(exception);
    complete(request, outcome);
  }

  // Completions (the binding's reply parsing and the promise, with the continuations attached
  // to it) run on the completion pool: one that calls this client again must not wait for the
  // I/O thread it would be running on.
  void complete(Request& request, const std::shared_ptr<Outcome>& outcome) {
    if (completeOnIoThread_) {
      runCompletion(request.completion, *outcome, *log_);
      return;
    }
    auto completion = std::make_shared<Completion>(std::move(request.completion));
    quib_->completions().post([completion, outcome, log = log_] { runCompletion(*completion, *outcome, *log); });
  }

  static void runCompletion(Completion& completion, Outcome& outcome, util::RateLimitedLog& log) {
    try {
      completion(outcome);
    } catch (...) {
      log.writeCurrentException("request completion");
    }
  }

  std::shared_ptr<RuxQuib> quib_;
  std::string path_;
  std::uint32_t typeHash_;
  std::int64_t replyTimeMs_;
  rux_detail::Reactor& reactor_;                            // the middleware's
  zmq::socket_t socket_;                                    // reactor thread only once added
  std::unique_ptr<rux_detail::ConnectionMonitor> monitor_;  // reactor thread only once added
  std::shared_ptr<util::Strand> strand_;                    // connection listeners and promises, in order
  // Failures of listeners and completions, which may run after the client is gone.
  std::shared_ptr<util::RateLimitedLog> log_ = std::make_shared<util::RateLimitedLog>();
  std::atomic<bool> completeOnIoThread_{false};

  std::mutex mutex_;  // guards the members below
  std::deque<Request> inbox_;
  std::uint64_t lastId_ = 0;
  bool closed_ = false;
  std::string endReason_;   // set when the reactor's loop ended on an error
  bool connected_ = false;  // written by the I/O thread only
  std::vector<promise<void>> connectPromises_;
  std::vector<std::shared_ptr<ListenerEntry>> listeners_;

  // Reactor thread only.
  std::deque<Request> unsent_;
  std::map<std::uint64_t, Request> inflight_;
};

RuxClientConnection::RuxClientConnection(std::shared_ptr<RuxQuib> quib, const network::uri& uri, std::uint32_t typeHash,
                                         const qos::QoSList& qos, const RuxSettings& settings)
    : impl_(std::make_shared<Impl>(std::move(quib), uri, typeHash, qos, settings)) {
  impl_->start();
}

RuxClientConnection::~RuxClientConnection() { impl_->close(); }

void RuxClientConnection::send(zmq::message_t&& payload, const std::string& traceContext, Completion completion) {
  impl_->send(std::move(payload), traceContext, std::move(completion));
}

future<void> RuxClientConnection::asyncConnect() { return impl_->asyncConnect(); }

ListenerRegistration RuxClientConnection::addConnectionListener(ConnectionListener listener) {
  return impl_->addListener(std::move(listener));
}

bool RuxClientConnection::isConnected() const { return impl_->isConnected(); }

void RuxClientConnection::completeOnIoThread() { impl_->completeOnIoThread(); }

std::int64_t RuxClientConnection::getReplyTimeMs() const { return impl_->replyTimeMs(); }

std::shared_ptr<RuxQuib> RuxClientConnection::getQuib() const { return impl_->quib(); }

void RuxClientConnection::close() { impl_->close(); }

}  // namespace rr
}  // namespace quib
}  // namespace tavo
