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
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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

std::atomic<std::uint64_t> monitorCounter{0};

std::int64_t replyTimeOf(const qos::QoSList& qos, const QuibProperties& properties) {
  std::int64_t ms = util::getReplyTimeQoS(qos);
  if (ms == util::NO_REPLY_TIME) {
    const auto seconds = getQuibProperty<std::int64_t>(properties, "rux.rr.callTimeoutSec", -1);
    if (seconds >= 0) ms = Deadline::secondsToMs(seconds);
  }
  return std::max<std::int64_t>(ms, 0);
}

util::RateLimitedLog& callbackLog() {
  static util::RateLimitedLog* log = new util::RateLimitedLog;
  return *log;
}

}  // namespace

class RuxClientConnection::Impl : public std::enable_shared_from_this<RuxClientConnection::Impl> {
 public:
  Impl(std::shared_ptr<RuxQuib> ruxQuib, const network::uri& uri, std::uint32_t typeHash, const qos::QoSList& qos,
       const QuibProperties& properties)
      : quib_(std::move(ruxQuib)),
        path_(uri.path()),
        typeHash_(typeHash),
        replyTimeMs_(replyTimeOf(qos, properties)),
        socket_(quib_->getContext(), zmq::socket_type::dealer),
        monitor_(quib_->getContext(), zmq::socket_type::pair),
        strand_(std::make_shared<util::Strand>(quib_->completions())) {
    const int heartbeat = getPositiveQuibProperty<int>(properties, "rux.rr.heartbeatIvlMs", 1000);
    socket_.set(zmq::sockopt::linger, 0);
    socket_.set(zmq::sockopt::immediate, 1);  // never queue for a connection that is not up
    socket_.set(zmq::sockopt::reconnect_ivl, RECONNECT_IVL_MS);
    socket_.set(zmq::sockopt::reconnect_ivl_max, RECONNECT_IVL_MAX_MS);
    socket_.set(zmq::sockopt::connect_timeout, CONNECT_TIMEOUT_MS);
    socket_.set(zmq::sockopt::heartbeat_ivl, heartbeat);
    socket_.set(zmq::sockopt::heartbeat_timeout, 3 * heartbeat);
    socket_.set(zmq::sockopt::heartbeat_ttl, 3 * heartbeat);
    const std::string monitorAddress = "inproc://quib-client-monitor-" + std::to_string(++monitorCounter);
    if (zmq_socket_monitor(socket_.handle(), monitorAddress.c_str(),
                           ZMQ_EVENT_HANDSHAKE_SUCCEEDED | ZMQ_EVENT_DISCONNECTED) != 0) {
      boost::throw_exception(QuibException("cannot monitor the connection to " + uri.string()));
    }
    monitor_.set(zmq::sockopt::linger, 0);
    monitor_.connect(monitorAddress);
    rux_detail::connectTo(socket_, uri);
  }

  void start() {
    std::shared_ptr<Impl> self = shared_from_this();
    io_ = std::thread([self] { self->loop(); });
  }

  void send(zmq::message_t&& payload, const std::string& trace, Completion completion) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!closed_) {
        inbox_.push_back(
            Request{++lastId_, std::move(payload), trace, std::move(completion), Deadline::after(replyTimeMs_)});
        wakeup_.signal();
        return;
      }
    }
    Outcome outcome;
    outcome.error = boost::copy_exception(QuibException("client closed"));
    completion(outcome);
  }

  future<void> asyncConnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return makeExceptionalFuture<void>(QuibException("client closed"));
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
      entry->gate.close();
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
      if (closed_) return;
      closed_ = true;
      promises.swap(connectPromises_);
    }
    stopping_ = true;
    wakeup_.signal();
    if (io_.joinable()) {
      if (io_.get_id() == std::this_thread::get_id()) {
        io_.detach();  // closed from a completion: the loop ends when it returns
      } else {
        io_.join();
      }
    }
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

  void loop() {
    zmq::pollitem_t items[] = {{static_cast<void*>(socket_), 0, ZMQ_POLLIN, 0},
                               {static_cast<void*>(monitor_), 0, ZMQ_POLLIN, 0},
                               {nullptr, wakeup_.fd(), ZMQ_POLLIN, 0}};
    std::vector<zmq::message_t> frames;
    while (!stopping_) {
      try {
        zmq::poll(items, 3, pollTimeout());
      } catch (const zmq::error_t&) {
        continue;  // EINTR
      }
      if (items[2].revents & ZMQ_POLLIN) wakeup_.drain();
      takeInbox();
      while (rux_detail::receiveMultipart(monitor_, frames)) onMonitorEvent(frames);
      while (rux_detail::receiveMultipart(socket_, frames)) onReply(frames);
      if (connected_) flush();
      expire();
    }
    takeInbox();
    for (auto& request : unsent_) fail(request, QuibException("client closed"));
    for (auto& entry : inflight_) fail(entry.second, QuibException("client closed"));
    unsent_.clear();
    inflight_.clear();
    zmq_socket_monitor(socket_.handle(), nullptr, 0);
    socket_.close();
    monitor_.close();
  }

  // Every request of the client has the same reply time, so both queues are in deadline order
  // (requests are numbered in sending order): only their first entries can be due.
  std::chrono::milliseconds pollTimeout() const {
    auto earliest = Clock::now() + std::chrono::milliseconds(1000);
    if (!unsent_.empty()) earliest = std::min(earliest, unsent_.front().deadline.at());
    if (!inflight_.empty()) earliest = std::min(earliest, inflight_.begin()->second.deadline.at());
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(earliest - Clock::now() + std::chrono::microseconds(999));
    return std::max(wait, std::chrono::milliseconds(0));
  }

  void takeInbox() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& request : inbox_) unsent_.push_back(std::move(request));
    inbox_.clear();
  }

  void flush() {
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
        return;
      }
      const std::uint64_t id = request.id;
      inflight_.emplace(id, std::move(request));
      unsent_.pop_front();
    }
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

  void onMonitorEvent(std::vector<zmq::message_t>& frames) {
    if (frames.empty() || frames[0].size() < sizeof(std::uint16_t)) return;
    std::uint16_t event = 0;
    std::memcpy(&event, frames[0].data(), sizeof(event));
    if (event == ZMQ_EVENT_HANDSHAKE_SUCCEEDED) setConnected(true);
    if (event == ZMQ_EVENT_DISCONNECTED) setConnected(false);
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
    strand_->post([promises, listeners, state] {
      for (auto& p : *promises) p.set_value();
      for (auto& entry : listeners) {
        entry->gate.run([&] {
          try {
            entry->listener(state);
          } catch (...) {
            callbackLog().writeCurrentException("connection listener");
          }
        });
      }
    });
  }

  void expire() {
    const auto now = Clock::now();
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
      runCompletion(request.completion, *outcome);
      return;
    }
    auto completion = std::make_shared<Completion>(std::move(request.completion));
    quib_->completions().post([completion, outcome] { runCompletion(*completion, *outcome); });
  }

  static void runCompletion(Completion& completion, Outcome& outcome) {
    try {
      completion(outcome);
    } catch (...) {
      callbackLog().writeCurrentException("request completion");
    }
  }

  std::shared_ptr<RuxQuib> quib_;
  std::string path_;
  std::uint32_t typeHash_;
  std::int64_t replyTimeMs_;
  zmq::socket_t socket_;   // I/O thread only once started
  zmq::socket_t monitor_;  // I/O thread only once started
  rux_detail::Wakeup wakeup_;
  std::shared_ptr<util::Strand> strand_;  // connection listeners and promises, in order
  std::thread io_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> completeOnIoThread_{false};

  std::mutex mutex_;  // guards the members below
  std::deque<Request> inbox_;
  std::uint64_t lastId_ = 0;
  bool closed_ = false;
  bool connected_ = false;  // written by the I/O thread only
  std::vector<promise<void>> connectPromises_;
  std::vector<std::shared_ptr<ListenerEntry>> listeners_;

  // I/O thread only.
  std::deque<Request> unsent_;
  std::map<std::uint64_t, Request> inflight_;
};

RuxClientConnection::RuxClientConnection(std::shared_ptr<RuxQuib> quib, const network::uri& uri, std::uint32_t typeHash,
                                         const qos::QoSList& qos, const QuibProperties& properties)
    : impl_(std::make_shared<Impl>(std::move(quib), uri, typeHash, qos, properties)) {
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
