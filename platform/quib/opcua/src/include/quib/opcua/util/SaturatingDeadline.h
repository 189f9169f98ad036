#ifndef QUIB_OPCUA_UTIL_SATURATING_DEADLINE_H
#define QUIB_OPCUA_UTIL_SATURATING_DEADLINE_H

#include <chrono>
#include <cstdint>

namespace tavo {
namespace quib {
namespace util {

// Spans above 100 days mean no limit.
constexpr std::int64_t NO_LIMIT_ABOVE_MS = 100LL * 24 * 3600 * 1000;

// now + ms on the steady clock: negative counts as 0, more than 100 days as no limit.
inline std::chrono::steady_clock::time_point deadlineAfter(std::int64_t ms) {
  if (ms > NO_LIMIT_ABOVE_MS) {
    return std::chrono::steady_clock::time_point::max();
  }
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
