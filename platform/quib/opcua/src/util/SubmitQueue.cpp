/*
 * Holds requests in submission order until they are popped for sending, expire or are all taken at
 * once; each way moves the request out with its completion.
 */
#include "util/SubmitQueue.h"

#include <algorithm>

namespace tavo {
namespace quib {
namespace util {

SubmitQueue::Request SubmitQueue::pop() {
  // The queue must not be empty; check empty() first.
  Request front = std::move(queue_.front());
  queue_.pop_front();
  return front;
}

std::vector<SubmitQueue::Request> SubmitQueue::expire(Clock::time_point now) {
  std::vector<Request> expired;
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->submitDeadline <= now) {
      expired.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  return expired;
}

SubmitQueue::Clock::time_point SubmitQueue::nextDeadline() const {
  Clock::time_point next = Clock::time_point::max();
  // Scans the whole queue, as a later request may have an earlier deadline.
  for (const Request& r : queue_) {
    next = std::min(next, r.submitDeadline);
  }
  return next;
}

std::vector<SubmitQueue::Request> SubmitQueue::takeAll() {
  std::vector<Request> all(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return all;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
