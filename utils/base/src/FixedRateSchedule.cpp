/*
 * Gives deadlines one interval apart and skips ticks when the caller falls too far behind.
 */
#include "vyx/FixedRateSchedule.h"

namespace vyx {

FixedRateSchedule::FixedRateSchedule(Clock::time_point start, int max_missed_ticks)
    : previous(start), max_missed_ticks(max_missed_ticks < 0 ? 0 : max_missed_ticks) {}

FixedRateSchedule::Clock::time_point FixedRateSchedule::Next(Clock::duration interval,
                                                             Clock::time_point now) {
  const Clock::time_point next = previous + interval;
  const Clock::duration catch_up = max_missed_ticks * interval;
  // With a 10 ms interval, 2 missed ticks and previous at 0, now = 95 gives 75 instead of 10.
  previous = now - next > catch_up ? now - catch_up : next;
  return previous;
}

}  // namespace vyx
