/*
 * Checks the figures drawn from measured times, and the order and number of the runs that yield
 * them. The works append to a string or count their calls, so the tests do not depend on real
 * durations.
 */
#include "vyx/testsupport/BenchTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vyx::bench::Rounds;
using vyx::bench::Work;

TEST(BenchTiming, PercentileOfSmallSets) {
  // The results fit an index of fraction times count, rounded down and kept within the sorted
  // values: 0.5 * 4 is 2, the third value, and 1.0 * 4 is held at the last. No values give 0.
  const struct {
    std::vector<double> values;
    double fraction;
    double expected;
  } cases[] = {
      {{}, 0.5, 0.0},         {{5}, 0.99, 5.0},          {{4, 1, 3, 2}, 0.5, 3.0},  // the upper middle
      {{4, 1, 3, 2}, 0.0, 1}, {{4, 1, 3, 2}, 0.99, 4.0}, {{4, 1, 3, 2}, 1.0, 4.0}, {{3, 1, 2}, 0.5, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vyx::bench::Percentile(c.values, c.fraction), c.expected)
        << ::testing::PrintToString(c.values) << " at " << c.fraction;
  }
}

TEST(BenchTiming, SpreadOfTimesInMicroseconds) {
  // Milliseconds in, microseconds out: 1, 2 and 6 us have the mean 3 and the median 2.
  const vyx::bench::Spread spread = vyx::bench::SpreadInUs({0.001, 0.002, 0.006});
  EXPECT_DOUBLE_EQ(spread.mean, 3.0);
  EXPECT_DOUBLE_EQ(spread.median, 2.0);
  EXPECT_EQ(vyx::bench::SpreadOf({}).mean, 0.0);
}

// Round by round each work is prepared and run before the next; warm-up rounds are not kept.
TEST(BenchTiming, WorksRunInTurnsEachAfterItsPreparation) {
  std::string calls;
  // A Work lists its run first and its preparation second; B has no preparation.
  const std::vector<Work> works = {{[&] { calls += "A "; }, [&] { calls += "a "; }}, {[&] { calls += "B "; }}};
  const std::vector<std::vector<double>> times = vyx::bench::TimesInTurns(Rounds::Exactly(2, 1), works);
  // One warm-up and two kept rounds make three passes, yet each work has two times.
  EXPECT_EQ(calls, "a A B a A B a A B ");
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0].size(), 2u);
  EXPECT_EQ(times[1].size(), 2u);
}

TEST(BenchTiming, RoundsStopAtTheirLimits) {
  const struct {
    Rounds rounds;
    std::size_t expected;
  } cases[] = {
      {Rounds::Exactly(3), 3},
      {Rounds{4, 0.0, 100, 0}, 4},  // the minimum, the time already passed
      {Rounds{1, 1e9, 6, 0}, 6},    // the maximum, long before the time
  };
  for (const auto& c : cases) {
    int runs = 0;
    const std::vector<std::vector<double>> times = vyx::bench::TimesInTurns(c.rounds, {{[&] { ++runs; }}});
    EXPECT_EQ(times.front().size(), c.expected);
    // Warm-up rounds come on top of the limits.
    EXPECT_EQ(runs, static_cast<int>(c.expected) + c.rounds.warm_up);
  }
}

}  // namespace
