#include <quib/rux/RuxSubscriberEndpoint.h>

#include <quib/rux/RuxQuib.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/ThreadPool.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "RuxReactor.h"
#include "SampleQueue.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace ps {
namespace {

// Samples read per pass, so that one busy subscriber does not hold up the others.
constexpr int MAX_READS_PER_PASS = 64;

struct Received {
  ::tavo::quib::rux::rr::RuxHeader header;
  zmq::message_t payload;
};

}  // namespace

class RuxSubscriberEndpoint::Impl : public rux_detail::IoHandler,
                                    public std::enable_shared_from_this<RuxSubscriberEndpoint::Impl> {
 public:
  Impl(const std::shared_ptr<RuxQuib>& ruxQuib, const network::uri& uri, std::uint32_t typeHash,
       const RuxSettings& settings, Sink deliver, bool isQueued)
      : quib(ruxQuib),
        topic(uri.path()),
        expectedHash(typeHash),
        checkHash(!settings.psDisableTypeHashCheck),
        queued(isQueued),
        sink(std::move(deliver)),
        queue(settings.psMaxQueuedBytes, settings.psMinQueuedSamples),
        strand(std::make_shared<util::Strand>(ruxQuib->completions())),
        socket(ruxQuib->getContext(), zmq::socket_type::sub) {
    socket.set(zmq::sockopt::linger, 0);
    socket.set(zmq::sockopt::rcvhwm, settings.psRcvHwm);
    socket.set(zmq::sockopt::reconnect_ivl, 100);
    socket.set(zmq::sockopt::reconnect_ivl_max, 1000);
    socket.set(zmq::sockopt::subscribe, topic);
    rux_detail::connectTo(socket, uri);
  }

  std::vector<zmq::socket_t*> sockets() override { return {&socket}; }

  Clock::time_point service(Clock::time_point /*now*/) override {
    std::vector<zmq::message_t> frames;
    for (int i = 0; i < MAX_READS_PER_PASS && !stopping && rux_detail::receiveMultipart(socket, frames); ++i) {
      offer(frames);
    }
    return Clock::time_point::max();
  }

  void detach() override { socket.close(); }

  void offer(std::vector<zmq::message_t>& frames) {
    if (frames.size() != 3) return;
    // ZeroMQ matches prefixes; the topic must be equal.
    if (frames[0].size() != topic.size() || std::memcmp(frames[0].data(), topic.data(), topic.size()) != 0) {
      return;
    }
    Received sample;
    if (!sample.header.ParseFromArray(frames[1].data(), static_cast<int>(frames[1].size()))) return;
    if (checkHash && sample.header.typehash() != expectedHash) {
      ++rejected;
      return;
    }
    if (!queued) {
      deliver(sample.header, frames[2]);
      return;
    }
    const bool notice = sample.header.notice() || sample.header.dispose();
    const std::size_t bytes = frames[2].size() + frames[1].size();
    sample.payload = std::move(frames[2]);
    std::size_t droppedNow = 0;
    bool schedule = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      droppedNow = queue.push(std::move(sample), bytes, notice);
      if (!draining) draining = schedule = true;
    }
    if (droppedNow > 0) {
      dropLog.write(log::Severity::Warn, "subscriber of " + topic + ": " + std::to_string(getDropped()) +
                                             " samples dropped so far, the listener is slower than the publisher"
                                             " (queue bound " +
                                             std::to_string(queue.maxBytes()) + " bytes)");
    }
    if (schedule) {
      std::weak_ptr<Impl> weak = shared_from_this();
      strand->post([weak] {
        if (auto self = weak.lock()) self->drain();
      });
    }
  }

  // Strand task: delivers what is queued.
  void drain() {
    Received sample;
    while (true) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!queue.pop(sample)) {
          draining = false;
          return;
        }
      }
      if (!gate.run([&] { deliver(sample.header, sample.payload); })) return;
    }
  }

  void deliver(const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload) {
    try {
      sink(header, payload);
    } catch (...) {
      sinkLog.writeCurrentException("subscriber of " + topic);
    }
  }

  std::uint64_t getDropped() {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.dropped();
  }

  std::shared_ptr<RuxQuib> quib;
  std::string topic;
  std::uint32_t expectedHash;
  bool checkHash;
  bool queued;
  Sink sink;
  util::CallbackGate gate;  // closed by the destructor
  util::RateLimitedLog dropLog;
  util::RateLimitedLog sinkLog;

  mutable std::mutex mutex;  // guards queue and draining
  rux_detail::SampleQueue<Received> queue;
  bool draining = false;
  std::shared_ptr<util::Strand> strand;

  zmq::socket_t socket;               // reactor thread only once added
  std::atomic<bool> stopping{false};  // no more samples taken (from the reactor's thread, the sink may have gone)
  std::atomic<std::uint64_t> rejected{0};
};

RuxSubscriberEndpoint::RuxSubscriberEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri,
                                             std::uint32_t typeHash, const RuxSettings& settings, Sink sink,
                                             bool queued)
    : impl_(std::make_shared<Impl>(quib, uri, typeHash, settings, std::move(sink), queued)) {
  impl_->quib->reactor().add(impl_);
}

RuxSubscriberEndpoint::~RuxSubscriberEndpoint() {
  impl_->stopping = true;
  // Destroyed from its own sink on the reactor's thread: detached once the sink returns.
  impl_->quib->reactor().remove(impl_);
  const bool fromSink = impl_->gate.close();
  // No sink call starts any more: what the sink holds of its owner goes here, not later on the
  // reactor's or a delivery thread (with the last reference there). From within a sink call (a
  // delivery, or a call on the reactor's thread) it goes after that call, on the same thread.
  if (!fromSink && !impl_->quib->reactor().isCurrentThread()) impl_->sink = nullptr;
}

const std::string& RuxSubscriberEndpoint::getTopic() const { return impl_->topic; }

std::uint64_t RuxSubscriberEndpoint::getRejectedCount() const { return impl_->rejected; }

std::uint64_t RuxSubscriberEndpoint::getDroppedCount() const { return impl_->getDropped(); }

}  // namespace ps
}  // namespace quib
}  // namespace tavo
