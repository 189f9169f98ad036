#include <quib/rux/RuxSubscriberEndpoint.h>

#include <quib/rux/RuxQuib.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace ps {

class RuxSubscriberEndpoint::Impl {
 public:
  Impl(const std::shared_ptr<RuxQuib>& ruxQuib, const network::uri& uri, std::uint32_t typeHash,
       const QuibProperties& properties, Sink deliver)
      : quib(ruxQuib),
        topic(uri.path()),
        expectedHash(typeHash),
        checkHash(getQuibProperty<std::string>(properties, "rux.ps.disableTypeHashCheck", "false") != "true"),
        sink(std::move(deliver)),
        socket(ruxQuib->getContext(), zmq::socket_type::sub) {
    socket.set(zmq::sockopt::linger, 0);
    socket.set(zmq::sockopt::rcvhwm, getQuibProperty<int>(properties, "rux.ps.rcvHwm", 1000));
    socket.set(zmq::sockopt::reconnect_ivl, 100);
    socket.set(zmq::sockopt::reconnect_ivl_max, 1000);
    socket.set(zmq::sockopt::subscribe, topic);
    rux_detail::connectTo(socket, uri);
  }

  // Receive loop of the subscriber's thread.
  void loop() {
    zmq::pollitem_t items[] = {{static_cast<void*>(socket), 0, ZMQ_POLLIN, 0}, {nullptr, stop.fd(), ZMQ_POLLIN, 0}};
    std::vector<zmq::message_t> frames;
    while (!stopping) {
      try {
        zmq::poll(items, 2, std::chrono::milliseconds(-1));
      } catch (const zmq::error_t&) {
        continue;  // EINTR
      }
      while (!stopping && rux_detail::receiveMultipart(socket, frames)) offer(frames);
    }
    socket.close();
  }

  void offer(std::vector<zmq::message_t>& frames) {
    if (frames.size() != 3) return;
    // ZeroMQ matches prefixes; the topic must be equal.
    if (frames[0].size() != topic.size() || std::memcmp(frames[0].data(), topic.data(), topic.size()) != 0) {
      return;
    }
    ::tavo::quib::rux::rr::RuxHeader header;
    if (!header.ParseFromArray(frames[1].data(), static_cast<int>(frames[1].size()))) return;
    if (checkHash && header.typehash() != expectedHash) {
      ++rejected;
      return;
    }
    sink(header, frames[2]);
  }

  std::shared_ptr<RuxQuib> quib;
  std::string topic;
  std::uint32_t expectedHash;
  bool checkHash;
  Sink sink;
  zmq::socket_t socket;  // receive thread only once started
  rux_detail::Wakeup stop;
  std::atomic<bool> stopping{false};
  std::atomic<std::uint64_t> rejected{0};
  std::thread thread;
};

RuxSubscriberEndpoint::RuxSubscriberEndpoint(const std::shared_ptr<RuxQuib>& quib, const network::uri& uri,
                                             std::uint32_t typeHash, const QuibProperties& properties, Sink sink)
    : impl_(std::make_shared<Impl>(quib, uri, typeHash, properties, std::move(sink))) {
  std::shared_ptr<Impl> impl = impl_;
  impl_->thread = std::thread([impl] { impl->loop(); });
}

RuxSubscriberEndpoint::~RuxSubscriberEndpoint() {
  impl_->stopping = true;
  impl_->stop.signal();
  if (impl_->thread.get_id() == std::this_thread::get_id()) {
    // Destroyed from its own listener: the thread ends by itself once the listener returns.
    impl_->thread.detach();
    return;
  }
  impl_->thread.join();
}

const std::string& RuxSubscriberEndpoint::getTopic() const { return impl_->topic; }

std::uint64_t RuxSubscriberEndpoint::getRejectedCount() const { return impl_->rejected; }

}  // namespace ps
}  // namespace quib
}  // namespace tavo
