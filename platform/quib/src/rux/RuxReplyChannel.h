#ifndef QUIB_RUX_RUX_REPLY_CHANNEL_H
#define QUIB_RUX_RUX_REPLY_CHANNEL_H

#include "ZmqSupport.h"

#include <zmq.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace tavo {
namespace quib {
namespace rr {

// Hands replies from any thread to the server's I/O thread, which owns the socket, and keeps
// the server's byte budget: requests waiting for their turn and replies waiting to be sent are
// charged to it until they are dispatched, sent or dropped.
class RuxReplyChannel {
 public:
  explicit RuxReplyChannel(std::size_t maxQueuedBytes) : maxQueuedBytes_(maxQueuedBytes) {}

  // Queues the frames (charged to the budget until the I/O thread releases them) and wakes
  // the I/O thread; dropped after close().
  void push(std::vector<zmq::message_t>&& frames);
  // I/O thread: takes everything queued.
  void takeAll(std::deque<std::vector<zmq::message_t>>& out);
  void close();
  int wakeFd() const { return wakeup_.fd(); }
  void drainWakeup() { wakeup_.drain(); }

  // Charges a request; false (nothing charged) when the budget would be exceeded.
  bool tryCharge(std::size_t bytes);
  void release(std::size_t bytes) { queuedBytes_ -= bytes; }
  std::size_t maxQueuedBytes() const { return maxQueuedBytes_; }

  static std::size_t sizeOf(const std::vector<zmq::message_t>& frames);

 private:
  const std::size_t maxQueuedBytes_;
  std::atomic<std::size_t> queuedBytes_{0};
  std::mutex mutex_;
  std::deque<std::vector<zmq::message_t>> queue_;
  bool closed_ = false;
  rux_detail::Wakeup wakeup_;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
