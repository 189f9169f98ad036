#ifndef VYX_FIXED_RATE_SCHEDULE_H
#define VYX_FIXED_RATE_SCHEDULE_H

#include <chrono>

namespace vyx {

// Deadlines of a loop that ticks at a fixed rate (header only, for the loops of the objects
// that link nothing else of this folder): each deadline is one interval after the
// previous one, whatever the work of a tick took. After a stall the loop catches up at most
// `max_missed_ticks` ticks at once; the older ones are given up, so that a long stall never
// makes a burst.
class FixedRateSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  FixedRateSchedule(Clock::time_point start, int max_missed)
      : previous(start), max_missed_ticks(max_missed < 0 ? 0 : max_missed) {}

  // The next deadline: one interval after the previous one, but never more than
  // `max_missed_ticks` intervals before `now`.
  Clock::time_point Next(Clock::duration interval, Clock::time_point now = Clock::now()) {
    const Clock::time_point next = previous + interval;
    const Clock::duration catch_up = max_missed_ticks * interval;
    previous = now - next > catch_up ? now - catch_up : next;
    return previous;
  }
  // Counts the following intervals from `tick` (a tick that came early, for instance).
  void RestartAt(Clock::time_point tick) { previous = tick; }

 private:
  Clock::time_point previous;
  int max_missed_ticks;
};

}  // namespace vyx

#endif
