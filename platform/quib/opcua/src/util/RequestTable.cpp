/*
 * Hands requests from the sending thread to whoever finishes them, with one mutex over the map and
 * the id counter. An entry leaves by take(), expire() or takeAll(), which move it out under the
 * lock, so a single caller gets its completion and can run it unlocked.
 */
#include "util/RequestTable.h"

namespace tavo {
namespace quib {
namespace util {

std::uint32_t RequestTable::nextId() {
  std::lock_guard<std::mutex> lock(mutex_);
  // After 4294967295 the increment gives 0, and the second one makes the id 1.
  if (++lastId_ == 0) {
    ++lastId_;
  }
  return lastId_;
}

void RequestTable::add(std::uint32_t requestId, Pending pending) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces an entry already waiting under this id, so pass an id fresh from nextId().
  pending_[requestId] = std::move(pending);
}

std::optional<RequestTable::Pending> RequestTable::take(std::uint32_t requestId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pending_.find(requestId);
  if (it == pending_.end()) {
    return std::nullopt;
  }
  Pending p = std::move(it->second);
  pending_.erase(it);
  return p;
}

std::optional<std::uint32_t> RequestTable::tokenOf(std::uint32_t requestId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pending_.find(requestId);
  // A present value of 0 still means the request waits; channel requests keep that default.
  return it == pending_.end() ? std::nullopt : std::optional<std::uint32_t>(it->second.tokenId);
}

RequestTable::Expired RequestTable::expire(Clock::time_point now) {
  Expired expired;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A deadline equal to now has passed.
    if (!it->second.deadline || *it->second.deadline > now) {
      ++it;
    } else if (it->second.lossReason) {
      // The entry stays, so later calls report the loss again until it is taken out. With several,
      // the highest request id gives the reason.
      expired.lostReason = *it->second.lossReason;  // the loss fails it with the others
      ++it;
    } else {
      expired.timedOut.push_back(std::move(it->second));
      it = pending_.erase(it);
    }
  }
  return expired;
}

RequestTable::Clock::time_point RequestTable::nextDeadline() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Clock::time_point next = Clock::time_point::max();
  for (const auto& entry : pending_) {
    if (entry.second.deadline && *entry.second.deadline < next) {
      next = *entry.second.deadline;
    }
  }
  return next;
}

std::vector<RequestTable::Pending> RequestTable::takeAll() {
  std::vector<Pending> all;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : pending_) {
    all.push_back(std::move(entry.second));
  }
  pending_.clear();
  return all;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
