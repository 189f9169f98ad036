#ifndef QUIB_UTIL_RATE_LIMITED_LOG_H
#define QUIB_UTIL_RATE_LIMITED_LOG_H

#include <quib/Log.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {
namespace util {

// Writes lines to the framework's log sink, at most `burst` per `interval`; the lines held
// back are counted and their number is told with the next line written. Thread-safe.
class RateLimitedLog {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimitedLog(Clock::duration interval = std::chrono::seconds(10), int burst = 5)
      : interval_(interval), burst_(burst) {}

  // False when the line was held back.
  bool write(log::Severity severity, const std::string& text);
  // The exception being handled (call inside a catch block): "<where>: exception: <what()>",
  // "unknown exception" for one that is no std::exception; error severity.
  void writeCurrentException(const std::string& where);

 private:
  const Clock::duration interval_;
  const int burst_;
  std::mutex mutex_;
  Clock::time_point windowStart_{};
  int written_ = 0;
  std::uint64_t heldBack_ = 0;
};

// Writes one line to the sink now.
void writeLog(log::Severity severity, const std::string& text);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
