#ifndef VYX_TESTSUPPORT_BENCH_TIMING_H
#define VYX_TESTSUPPORT_BENCH_TIMING_H

#include <functional>
#include <vector>

namespace vyx {
namespace bench {

// Wall time of one call of `work`, in milliseconds (all threads the work starts count).
double MillisecondsOf(const std::function<void()>& work);

// The value below which `fraction` of the values lie (0.5: the median, the upper one of an even
// count), 0 for no values.
double Percentile(std::vector<double> values, double fraction);
double Median(std::vector<double> values);

struct Spread {
  double mean;
  double median;
};
Spread SpreadOf(const std::vector<double>& values);
// The spread of times in ms, in microseconds.
Spread SpreadInUs(const std::vector<double>& ms);

// One piece of timed work, with the preparation that precedes each call untimed (a fresh sample,
// new levels).
struct Work {
  std::function<void()> run;
  std::function<void()> prepare = [] {};
};

// How long to measure: at least `minimum` rounds, further rounds while less than `seconds` have
// passed, at most `maximum`; `warm_up` untimed rounds first.
struct Rounds {
  int minimum = 5;
  double seconds = 0.5;
  int maximum = 10000;
  int warm_up = 1;

  static Rounds Exactly(int rounds, int warm_up = 0);
};

// The times in ms of each piece of work, called in turns round by round (prepare, run, next
// work), so that a change of the machine's load hits them alike.
std::vector<std::vector<double>> TimesInTurns(const Rounds& rounds, const std::vector<Work>& works);
// Their medians, in the order of `works`.
std::vector<double> MediansInTurns(const Rounds& rounds, const std::vector<Work>& works);
double MedianMs(const Rounds& rounds, const Work& work);

}  // namespace bench
}  // namespace vyx

#endif
