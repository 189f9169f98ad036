/*
 * Runs a callback at a fixed rate on a thread of its own until told to stop. Start hands Run a
 * fresh stop future and a promise to fulfil at its end; RequestStop signals the first and returns
 * the future of the second, while Stop also joins. control_mutex keeps Start and Stop from
 * overlapping and is taken before state_mutex, which guards the members and is not held during a
 * join, as the callbacks may call into this object.
 */
#include "vyx/PeriodicThread.h"

#include <stdexcept>
#include <utility>

#include "vyx/FixedRateSchedule.h"

namespace vyx {

namespace {

bool IsReady(const std::shared_future<void>& future) {
  return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_future<void> ReadyFuture() {
  std::promise<void> done;
  done.set_value();
  return done.get_future().share();
}

// The loop's callbacks report their own failures; nothing may end the thread early.
void RunGuarded(const std::function<void()>& work) {
  if (!work) return;
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

PeriodicThread::~PeriodicThread() { Stop(); }

bool PeriodicThread::Start(Clock::duration interval, std::function<void()> tick) {
  Loop loop;
  loop.interval = [interval] { return interval; };
  loop.tick = std::move(tick);
  return Start(std::move(loop));
}

bool PeriodicThread::Start(Loop loop) {
  if (!loop.interval || !loop.tick) throw std::invalid_argument("PeriodicThread: no interval or tick");
  std::lock_guard<std::mutex> control(control_mutex);
  std::thread ended;
  {
    std::lock_guard<std::mutex> state(state_mutex);
    if (thread.joinable() && !stop_requested) return false;
    ended.swap(thread);
  }
  // A loop that was asked to stop but not yet joined, as after RequestStop, is joined before its
  // successor starts.
  if (ended.joinable()) ended.join();

  std::lock_guard<std::mutex> state(state_mutex);
  // A promise can be fulfilled just once, so each loop needs a new pair.
  stop_signal = std::promise<void>();
  stop_future = stop_signal.get_future().share();
  std::promise<void> ended_signal;
  ended_future = ended_signal.get_future().share();
  stop_requested = false;
  thread = std::thread(&PeriodicThread::Run, this, std::move(loop), stop_future, std::move(ended_signal));
  return true;
}

std::shared_future<void> PeriodicThread::RequestStop() {
  std::lock_guard<std::mutex> state(state_mutex);
  return RequestStopLocked();
}

std::shared_future<void> PeriodicThread::RequestStopLocked() {
  if (!thread.joinable()) return ReadyFuture();
  // A second set_value would throw.
  if (!stop_requested) {
    stop_requested = true;
    stop_signal.set_value();
  }
  return ended_future;
}

void PeriodicThread::Stop() {
  {
    // Checked before control_mutex is taken: another thread may hold that in Stop while it joins
    // this one, and the two would wait for each other.
    std::lock_guard<std::mutex> state(state_mutex);
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) {
      RequestStopLocked();  // from the tick: the thread cannot wait for itself
      return;
    }
  }
  std::lock_guard<std::mutex> control(control_mutex);
  std::thread ending;
  {
    std::lock_guard<std::mutex> state(state_mutex);
    RequestStopLocked();
    ending.swap(thread);
  }
  if (ending.joinable()) ending.join();
}

bool PeriodicThread::Running() const {
  std::lock_guard<std::mutex> state(state_mutex);
  return thread.joinable() && !stop_requested && !IsReady(ended_future);
}

bool PeriodicThread::StopRequested() const {
  std::lock_guard<std::mutex> state(state_mutex);
  return stop_requested;
}

bool PeriodicThread::Pause(Clock::duration duration) const {
  std::shared_future<void> stop;
  {
    std::lock_guard<std::mutex> state(state_mutex);
    if (stop_requested) return false;
    // The copy lets the wait run without the lock, which RequestStop needs to give the signal.
    stop = stop_future;
  }
  return stop.wait_for(duration) == std::future_status::timeout;
}

void PeriodicThread::Run(Loop loop, std::shared_future<void> stop, std::promise<void> ended) {
  RunGuarded(loop.on_start);
  // Made after on_start, so the time spent there does not count as missed ticks.
  FixedRateSchedule schedule(Clock::now(), loop.max_missed_ticks);
  Clock::duration interval = Clock::duration::zero();
  const auto next_deadline = [&] {
    try {
      // Asked anew for each deadline, so a changed interval applies from the next one.
      interval = loop.interval();
    } catch (...) {
      // the previous interval stays
    }
    return schedule.Next(interval);
  };
  while (stop.wait_until(next_deadline()) == std::future_status::timeout) RunGuarded(loop.tick);
  RunGuarded(loop.on_end);
  // Comes after on_end, so whoever waits for the ended future finds that work done.
  ended.set_value();
}

}  // namespace vyx
