/*
 * Checks the text form of a stream's statistics and the counting of samples. Arrival times come
 * from fixed nanosecond counts instead of a clock, so the expected texts and latencies are exact.
 * The counting tests feed one record repeatedly, as totals accumulate.
 */
#include "vyx/VyxStatistics.h"

#include <gtest/gtest.h>

#include <limits>

using vyx::VyxStatistics;

namespace {

VyxStatistics::TimePoint AtNanoseconds(int64_t ns) { return VyxStatistics::TimePoint(std::chrono::nanoseconds(ns)); }

TEST(VyxStatisticsText, DefaultRecordIsSixZerosAndAnEmptyBroker) {
  const auto text = vyx::StatisticsToText(VyxStatistics{});
  EXPECT_EQ(text, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", ""}));
  EXPECT_EQ(text.size(), static_cast<size_t>(vyx::STATISTICS_TEXT_COUNT));
}

TEST(VyxStatisticsText, FieldsInTheirOrderAndForm) {
  VyxStatistics s;
  s.last_received = AtNanoseconds(1700000000123999999);  // truncated to whole ms
  s.last_received_str = "not part of the text form";
  s.num_subscribers = -2;
  // The largest uint64_t shows that the counter is printed unsigned and in full.
  s.total_samples = std::numeric_limits<uint64_t>::max();
  s.total_bytes = 300;
  s.total_latency = 42;
  s.queue_capacity = 8;
  s.originating_broker = "rux.rr://127.0.0.1:5001/broker";
  EXPECT_EQ(vyx::StatisticsToText(s), (std::vector<std::string>{"1700000000123", "-2", "18446744073709551615", "300",
                                                                "42", "8", "rux.rr://127.0.0.1:5001/broker"}));
}

TEST(VyxStatisticsCount, ThreeSamplesOfHundredBytes) {
  VyxStatistics s;
  const auto now = AtNanoseconds(5'000'000'000);  // 5000 ms
  // Each sample adds 5000 - 4990 = 10 ms, so the three leave a latency total of 30.
  for (int i = 0; i < 3; ++i) vyx::CountSample(s, now, 100, 4990);
  const auto text = vyx::StatisticsToText(s);
  EXPECT_EQ(text[0], "5000");
  EXPECT_EQ(text[2], "3");
  EXPECT_EQ(text[3], "300");
  EXPECT_EQ(text[4], "30");
}

// A source clock ahead of the broker's adds nothing instead of wrapping the total.
TEST(VyxStatisticsCount, SourceClockAheadAddsNoLatency) {
  VyxStatistics s;
  vyx::CountSample(s, AtNanoseconds(1'000'000'000), 10, 900);
  // Arrival is at 1000 ms: the call above adds 1000 - 900 = 100, this one 0.
  vyx::CountSample(s, AtNanoseconds(1'000'000'000), 10, 1500);
  EXPECT_EQ(s.total_latency, 100u);
  EXPECT_EQ(vyx::SampleLatencyMs(1000, 1000), 0u);
  // Without the clamp, 0 minus the maximum would wrap to 1.
  EXPECT_EQ(vyx::SampleLatencyMs(0, std::numeric_limits<uint64_t>::max()), 0u);
}

}  // namespace
