#include "RuxPubSocket.h"

#include <quib/util/LoopThread.h>
#include <quib/util/RateLimitedLog.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include "SampleQueue.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace ps {
namespace {

constexpr int LINGER_MS = 1000;  // what ZeroMQ holds at close still goes out
// A subscriber's pipe is full: try again after this long.
constexpr std::chrono::milliseconds RETRY_INTERVAL{1};

using Frames = std::vector<zmq::message_t>;

std::size_t sizeOf(const Frames& frames) {
  std::size_t bytes = 0;
  for (const auto& frame : frames) bytes += frame.size();
  return bytes;
}

}  // namespace

class RuxPubSocket::Impl {
 public:
  Impl(zmq::context_t& context, const network::uri& uri, const RuxSettings& settings)
      : endpoint(uri.string()),
        queue(settings.psMaxQueuedBytes, settings.psMinQueuedSamples),
        socket(context, zmq::socket_type::xpub),
        thread([this] {
          stopping = true;
          wakeup.signal();
        }) {
    socket.set(zmq::sockopt::linger, LINGER_MS);
    socket.set(zmq::sockopt::sndhwm, settings.psSndHwm);
    socket.set(zmq::sockopt::xpub_nodrop, 1);
    socket.set(zmq::sockopt::xpub_verboser, 1);  // every subscription and its end, for the count
    rux_detail::bindTo(socket, uri);
  }

  void send(Frames&& frames, bool notice) {
    const std::size_t bytes = sizeOf(frames);
    std::size_t droppedNow = 0;
    std::uint64_t droppedTotal = 0;
    std::string ended;
    {
      std::lock_guard<std::mutex> lock(mutex);
      droppedNow = queue.push(std::move(frames), bytes, notice);
      ended = endReason;
      if (!ended.empty()) droppedNow += queue.dropAll();
      droppedTotal = queue.dropped();
    }
    if (ended.empty()) wakeup.signal();
    if (droppedNow > 0) {
      const std::string why = ended.empty() ? "a subscriber is slower than the publisher (queue bound " +
                                                  std::to_string(queue.maxBytes()) + " bytes)"
                                            : "its sender ended: " + ended;
      log.write(log::Severity::Warn,
                "publisher at " + endpoint + ": " + std::to_string(droppedTotal) + " samples dropped so far, " + why);
    }
  }

  // Sender thread.
  void loop() {
    zmq::pollitem_t items[] = {{static_cast<void*>(socket), 0, ZMQ_POLLIN, 0}, {nullptr, wakeup.fd(), ZMQ_POLLIN, 0}};
    bool blocked = false;
    std::string reason;
    while (!stopping) {
      try {
        zmq::poll(items, 2, blocked ? RETRY_INTERVAL : std::chrono::milliseconds(-1));
        if (items[1].revents & ZMQ_POLLIN) wakeup.drain();
        drainSubscriptions();
        blocked = !flush();
      } catch (const zmq::error_t& error) {
        if (!rux_detail::endsLoop(error, log, "publisher at " + endpoint, reason)) continue;
        std::lock_guard<std::mutex> lock(mutex);
        endReason = reason;
        queue.dropAll();
        break;
      }
    }
    if (reason.empty()) flush();
    socket.close();
  }

  // Sends queued samples until the queue is empty (true) or a subscriber's pipe is full.
  bool flush() {
    while (true) {
      Frames frames;
      std::size_t bytes = 0;
      bool notice = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!queue.pop(frames, &bytes, &notice)) return true;
      }
      if (!rux_detail::sendMultipart(socket, frames)) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.pushFront(std::move(frames), bytes, notice);
        return false;
      }
    }
  }

  // Subscription messages of the XPUB socket: a first byte of 1 subscribes to the topic that
  // follows, 0 ends such a subscription. The socket has taken a subscription in when its
  // message can be read.
  void drainSubscriptions() {
    zmq::message_t message;
    while (socket.recv(message, zmq::recv_flags::dontwait)) {
      if (message.size() == 0) continue;
      const auto* bytes = static_cast<const char*>(message.data());
      const std::string topic(bytes + 1, message.size() - 1);
      std::lock_guard<std::mutex> lock(mutex);
      if (bytes[0] == 1) {
        ++subscriptions[topic];
        continue;
      }
      const auto it = subscriptions.find(topic);
      if (bytes[0] == 0 && it != subscriptions.end() && --it->second == 0) subscriptions.erase(it);
    }
  }

  std::string endpoint;
  mutable std::mutex mutex;  // guards queue, subscriptions and endReason
  rux_detail::SampleQueue<Frames> queue;
  std::map<std::string, std::size_t> subscriptions;  // per topic prefix
  std::string endReason;                             // why the sender's loop ended on an error
  util::RateLimitedLog log;
  zmq::socket_t socket;  // sender thread only once started
  rux_detail::Wakeup wakeup;
  std::atomic<bool> stopping{false};
  util::LoopThread thread;
};

RuxPubSocket::RuxPubSocket(zmq::context_t& context, const network::uri& uri, const RuxSettings& settings)
    : impl_(std::make_shared<Impl>(context, uri, settings)) {
  Impl* impl = impl_.get();
  impl_->thread.start([impl] { impl->loop(); });
}

RuxPubSocket::~RuxPubSocket() { impl_->thread.close(); }

void RuxPubSocket::send(std::vector<zmq::message_t>&& frames, bool notice) { impl_->send(std::move(frames), notice); }

std::size_t RuxPubSocket::getSubscriptionCount(const std::string& topic) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const auto it = impl_->subscriptions.find(topic);
  return it == impl_->subscriptions.end() ? 0 : it->second;
}

std::uint64_t RuxPubSocket::getDroppedCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->queue.dropped();
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo
