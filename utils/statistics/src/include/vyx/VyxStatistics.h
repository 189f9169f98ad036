#ifndef VYX_STATISTICS_H
#define VYX_STATISTICS_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vyx {

// Statistics of one stream as the broker counts them. Filled by the broker, rebuilt by the
// data-transfer library from the seven texts of StatisticsToText().
struct VyxStatistics {
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

  TimePoint last_received{};      // the epoch until the first sample
  std::string last_received_str;  // left empty by the broker
  int32_t num_subscribers = 0;
  uint64_t total_samples = 0;
  uint64_t total_bytes = 0;
  uint64_t total_latency = 0;  // ms
  int32_t queue_capacity = 0;
  std::string originating_broker;
};

// Number of texts in the statistics answer of the broker.
const int STATISTICS_TEXT_COUNT = 7;

// Milliseconds since the epoch (truncated).
inline uint64_t MillisecondsSinceEpoch(VyxStatistics::TimePoint time) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

// Latency of one sample: arrival minus source time, 0 when the source clock is ahead.
inline uint64_t SampleLatencyMs(uint64_t arrival_ms, uint64_t source_ms) {
  return arrival_ms > source_ms ? arrival_ms - source_ms : 0;
}

// Counts one sample that arrived at `now`.
inline void CountSample(VyxStatistics& statistics, VyxStatistics::TimePoint now, int64_t bytes,
                        uint64_t source_timestamp_ms) {
  statistics.last_received = now;
  statistics.total_samples += 1;
  statistics.total_bytes += static_cast<uint64_t>(bytes);
  statistics.total_latency += SampleLatencyMs(MillisecondsSinceEpoch(now), source_timestamp_ms);
}

// Text form: last received (ms since the epoch), subscribers, samples, bytes, latency (ms),
// queue capacity, originating broker.
inline std::vector<std::string> StatisticsToText(const VyxStatistics& statistics) {
  return {std::to_string(MillisecondsSinceEpoch(statistics.last_received)),
          std::to_string(statistics.num_subscribers),
          std::to_string(statistics.total_samples),
          std::to_string(statistics.total_bytes),
          std::to_string(statistics.total_latency),
          std::to_string(statistics.queue_capacity),
          statistics.originating_broker};
}

}  // namespace vyx

#endif
