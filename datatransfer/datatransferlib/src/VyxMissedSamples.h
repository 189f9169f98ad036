#ifndef VYX_MISSED_SAMPLES_H
#define VYX_MISSED_SAMPLES_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vyx {

// Follows the writer indices of the samples that a subscriber reads, in reading order: the
// publisher's count of its samples, which brokers keep when they forward a stream. An index
// more than one above the last one read tells of missed samples (dropped on the way between
// brokers, or overwritten before they were read); one at or below it, of a ring counted anew.
// Each gap is reported once, and at most one report goes out per interval: the gaps that come
// meanwhile are summed up in the next one. Not thread-safe.
class VyxMissedSamples {
 public:
  using Clock = std::chrono::steady_clock;

  explicit VyxMissedSamples(Clock::duration report_interval = std::chrono::seconds(10));

  // The report due once the sample with `writer_index` was read at `now`; empty for none.
  std::string Follow(int64_t writer_index, Clock::time_point now);
  // The report of the gaps that were not reported yet; empty for none.
  std::string TakeUnreported();

 private:
  std::string Report(Clock::time_point now);

  Clock::duration interval;
  std::optional<int64_t> last_read;
  std::optional<Clock::time_point> last_report;
  // Gaps not reported yet: their number, their missed samples, the index that ended the last one.
  int64_t gaps = 0;
  int64_t missed = 0;
  int64_t gap_end = 0;
};

}  // namespace vyx

#endif
