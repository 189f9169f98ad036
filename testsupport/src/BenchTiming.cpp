/*
 * Times callables with a monotonic clock and reduces the samples to means, medians and
 * percentiles. TimesInTurns does the measuring: after untimed warm-up rounds it runs all works
 * once per round and keeps one list of milliseconds per work. MediansInTurns and MedianMs reduce
 * those lists to one figure per work.
 */
#include "vyx/testsupport/BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace vyx {
namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
}

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Picks an existing sample without interpolation. With 4 values, 0.5 gives index 2, the third
  // smallest; 1.0 gives index 4, which the next line clamps to 3. Negative fractions count as 0.
  const double position = std::max(0.0, fraction) * static_cast<double>(values.size());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(position))];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

Spread SpreadOf(const std::vector<double>& values) {
  if (values.empty()) return {0, 0};
  return {std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size()), Median(values)};
}

Spread SpreadInUs(const std::vector<double>& ms) {
  const Spread spread = SpreadOf(ms);
  return {spread.mean * 1e3, spread.median * 1e3};
}

// With equal minimum and maximum and no time budget, the round count does not depend on how long
// the works take.
Rounds Rounds::Exactly(int rounds, int warm_up) { return Rounds{rounds, 0.0, rounds, warm_up}; }

std::vector<std::vector<double>> TimesInTurns(const Rounds& rounds, const std::vector<Work>& works) {
  for (int i = 0; i < rounds.warm_up; ++i) {
    for (const Work& work : works) {
      work.prepare();
      work.run();
    }
  }
  std::vector<std::vector<double>> times(works.size());
  const auto start = Clock::now();
  const auto passed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Rounds continue until both the minimum count and the time budget are reached, but never beyond
  // the maximum. With minimum 3, maximum 10, a budget of 1 s and rounds of 0.3 s, the fourth
  // starts at 0.9 s and is the last.
  for (int round = 0; round < rounds.maximum && (round < rounds.minimum || passed() < rounds.seconds); ++round) {
    for (std::size_t k = 0; k < works.size(); ++k) {
      // Preparation stays outside the timed span, though it does use up the time budget. Taking
      // turns spreads a drift in machine load over all works.
      works[k].prepare();
      times[k].push_back(MillisecondsOf(works[k].run));
    }
  }
  return times;
}

std::vector<double> MediansInTurns(const Rounds& rounds, const std::vector<Work>& works) {
  std::vector<double> medians;
  for (std::vector<double>& times : TimesInTurns(rounds, works)) medians.push_back(Median(std::move(times)));
  return medians;
}

double MedianMs(const Rounds& rounds, const Work& work) { return MediansInTurns(rounds, {work}).front(); }

}  // namespace bench
}  // namespace vyx
