#ifndef QUIB_UTIL_DEADLINE_H
#define QUIB_UTIL_DEADLINE_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace tavo {
namespace quib {
namespace util {

// A point on the steady clock given as milliseconds from now, saturating: a negative count
// is now, a count beyond LONGEST_MS (100 days) is never, so no reply time (10^13 ms,
// INT64_MAX) overflows the clock. Used by the client's connection and its synchronous wait.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::int64_t LONGEST_MS = 100LL * 24 * 3600 * 1000;

  static Deadline never() { return Deadline(Clock::time_point::max()); }
  static Deadline after(std::int64_t ms, Clock::time_point now = Clock::now()) {
    if (ms > LONGEST_MS) return never();
    return Deadline(now + std::chrono::milliseconds(std::max<std::int64_t>(ms, 0)));
  }
  // From a count of seconds (e.g. a property), saturating the same way.
  static std::int64_t secondsToMs(std::int64_t seconds) {
    if (seconds > LONGEST_MS / 1000) return std::numeric_limits<std::int64_t>::max();
    return seconds < 0 ? 0 : seconds * 1000;
  }

  bool isNever() const { return at_ == Clock::time_point::max(); }
  Clock::time_point at() const { return at_; }
  bool passed(Clock::time_point now = Clock::now()) const { return !isNever() && now >= at_; }
  // Whole milliseconds left (rounded up; 0 once passed, LONGEST_MS + 1 for never).
  std::int64_t remainingMs(Clock::time_point now = Clock::now()) const {
    if (isNever()) return LONGEST_MS + 1;
    if (now >= at_) return 0;
    return std::chrono::ceil<std::chrono::milliseconds>(at_ - now).count();
  }
  bool operator<(const Deadline& other) const { return at_ < other.at_; }

 private:
  explicit Deadline(Clock::time_point at) : at_(at) {}
  Clock::time_point at_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
