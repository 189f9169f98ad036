#ifndef VYX_PERIODIC_THREAD_H
#define VYX_PERIODIC_THREAD_H

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace vyx {

// A thread that runs a tick at a fixed rate until it is stopped: the loops of heartbeats,
// clean-ups and pollers.
//
// The thread waits on a stop future until the next deadline (FixedRateSchedule), so that a
// stop request wakes it at once; a tick that runs is finished first. Start and Stop may be
// called any number of times, from any thread but the tick's own (a tick may ask for the stop
// with RequestStop).
class PeriodicThread {
 public:
  using Clock = std::chrono::steady_clock;
  using IntervalSource = std::function<Clock::duration()>;

  struct Loop {
    // Length of the next interval, asked before every wait.
    IntervalSource interval;
    // The work of one tick.
    std::function<void()> tick;
    // On the thread, before the first wait and after the last tick (both optional). An
    // exception leaving any of the four is dropped; the ticks go on.
    std::function<void()> on_start;
    std::function<void()> on_end;
    // Ticks caught up at once after a stall (0: the next tick comes at once, then the rate).
    int max_missed_ticks = 0;
  };

  PeriodicThread() = default;
  // Stops the thread.
  ~PeriodicThread();
  PeriodicThread(const PeriodicThread&) = delete;
  PeriodicThread& operator=(const PeriodicThread&) = delete;

  // Starts the thread; the first tick comes one interval after the start. False, and nothing
  // started, while a thread runs that was not asked to stop. A thread asked to stop is waited
  // for first. Raises std::invalid_argument without interval or tick, std::system_error when no
  // thread can be made.
  bool Start(Loop loop);
  bool Start(Clock::duration interval, std::function<void()> tick);

  // Asks the thread to stop without waiting. The future is ready once the thread has ended
  // (at once when none runs).
  std::shared_future<void> RequestStop();
  // Asks the thread to stop and returns once it has ended. From the tick, only asks.
  void Stop();

  // A thread runs that was not asked to stop.
  bool Running() const;
  // For the tick: the stop was asked.
  bool StopRequested() const;
  // For the tick: waits `duration`; false when the stop is asked meanwhile (at once then).
  bool Pause(Clock::duration duration) const;

 private:
  void Run(Loop loop, std::shared_future<void> stop, std::promise<void> ended);
  std::shared_future<void> RequestStopLocked();

  std::mutex control_mutex;        // one Start or Stop at a time
  mutable std::mutex state_mutex;  // guards the members below
  std::thread thread;
  std::promise<void> stop_signal;
  std::shared_future<void> stop_future;
  std::shared_future<void> ended_future;
  bool stop_requested = false;
};

}  // namespace vyx

#endif
