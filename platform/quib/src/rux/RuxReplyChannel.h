#ifndef QUIB_RUX_RUX_REPLY_CHANNEL_H
#define QUIB_RUX_RUX_REPLY_CHANNEL_H

#include "ZmqSupport.h"

#include <zmq.hpp>

#include <deque>
#include <mutex>
#include <vector>

namespace tavo {
namespace quib {
namespace rr {

// Hands replies from any thread to the server's I/O thread, which owns the socket.
class RuxReplyChannel {
 public:
  // Queues the frames and wakes the I/O thread; dropped after close().
  void push(std::vector<zmq::message_t>&& frames);
  // I/O thread: takes everything queued.
  void takeAll(std::deque<std::vector<zmq::message_t>>& out);
  void close();
  int wakeFd() const { return wakeup_.fd(); }
  void drainWakeup() { wakeup_.drain(); }

 private:
  std::mutex mutex_;
  std::deque<std::vector<zmq::message_t>> queue_;
  bool closed_ = false;
  rux_detail::Wakeup wakeup_;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
