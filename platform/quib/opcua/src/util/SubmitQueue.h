#ifndef QUIB_OPCUA_UTIL_SUBMIT_QUEUE_H
#define QUIB_OPCUA_UTIL_SUBMIT_QUEUE_H

#include <quib/opcua/util/OpcUaClient.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// The requests submitted and not yet sent, in order, each with the deadline by which a session
// must take it. Not thread-safe (its owner's lock guards it).
class SubmitQueue {
 public:
  using Clock = std::chrono::steady_clock;

  struct Request {
    std::uint32_t typeId = 0;
    std::vector<std::uint8_t> body;
    SteadyDeadline submitDeadline;
    std::int64_t submitWaitMs = 0;  // the wait as it stood at submission
    std::int64_t replyTimeMs = 0;
    OpcUaClient::Completion completion;
  };

  void push(Request request) { queue_.push_back(std::move(request)); }
  bool empty() const { return queue_.empty(); }
  Request pop();
  // Takes the requests whose submit deadline passed.
  std::vector<Request> expire(Clock::time_point now);
  Clock::time_point nextDeadline() const;  // max() when empty
  std::vector<Request> takeAll();

 private:
  std::deque<Request> queue_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
