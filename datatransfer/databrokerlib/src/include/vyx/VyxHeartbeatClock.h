#ifndef VYX_HEARTBEAT_CLOCK_H
#define VYX_HEARTBEAT_CLOCK_H

#include <chrono>

namespace vyx {

// The monotonic clock by which the broker measures heartbeat ages. Tests pass a clock of their
// own to age heartbeats without waiting.
class VyxHeartbeatClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~VyxHeartbeatClock() = default;
  virtual TimePoint now() const { return std::chrono::steady_clock::now(); }

  // Whole seconds from `since` to `until`, truncated toward zero.
  static long long WholeSeconds(TimePoint since, TimePoint until) {
    return std::chrono::duration_cast<std::chrono::seconds>(until - since).count();
  }
};

}  // namespace vyx

#endif
