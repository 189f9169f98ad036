/*
 * Checks starting, ticking and stopping with real threads. Counters and flags set by the ticks are
 * atomic because the test thread reads them while the loop runs, and WaitUntil waits for a
 * condition in place of a fixed sleep. Where a wake-up matters the wait is NEVER, one hour, so
 * that a lost stop request shows as a hanging test and not as a small delay.
 */
#include "vyx/PeriodicThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "vyx/testsupport/WaitUntil.h"

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using vyx::PeriodicThread;
using vyx::test::WaitUntil;

// Far longer than any test: a thread that waits for it was not woken.
const hours NEVER(1);

TEST(PeriodicThread, TicksRepeatedlyUntilStoppedAndThenNoMore) {
  std::atomic<int> ticks{0};
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] { ++ticks; }));
  EXPECT_TRUE(thread.Running());
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  // A second thread of the same interval, running on: its ticks show the time the stopped one
  // had for ticks of its own.
  std::atomic<int> witness_ticks{0};
  PeriodicThread witness;
  ASSERT_TRUE(witness.Start(milliseconds(1), [&] { ++witness_ticks; }));
  thread.Stop();
  EXPECT_FALSE(thread.Running());
  const int after_stop = ticks;
  const int witnessed = witness_ticks;
  ASSERT_TRUE(WaitUntil([&] { return witness_ticks >= witnessed + 5; }));
  EXPECT_EQ(ticks, after_stop);
}

TEST(PeriodicThread, StopWakesAWaitingThreadAtOnce) {
  std::atomic<int> ticks{0};
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(NEVER, [&] { ++ticks; }));
  auto ended = thread.RequestStop();
  // Not woken, the thread would wait an hour and the test time out.
  ended.wait();
  thread.Stop();
  EXPECT_EQ(ticks, 0);
}

TEST(PeriodicThread, StartAndStopAreIdempotentAndAStoppedThreadStartsAgain) {
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  PeriodicThread thread;
  thread.Stop();  // none runs
  EXPECT_EQ(thread.RequestStop().wait_for(std::chrono::seconds(0)), std::future_status::ready);
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] { ++first; }));
  EXPECT_FALSE(thread.Start(milliseconds(1), [&] { ++second; }));  // runs already
  ASSERT_TRUE(WaitUntil([&] { return first >= 1; }));
  thread.Stop();
  thread.Stop();
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] { ++second; }));
  ASSERT_TRUE(WaitUntil([&] { return second >= 1; }));
  // A thread only asked to stop is replaced by the next start.
  thread.RequestStop();
  EXPECT_FALSE(thread.Running());
  std::atomic<int> third{0};
  // Start first waits for the thread that was only asked to stop, so the two do not tick side by
  // side.
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] { ++third; }));
  ASSERT_TRUE(WaitUntil([&] { return third >= 1; }));
}

TEST(PeriodicThread, HooksRunOnTheThreadAroundTheTicksAndTheIntervalIsAskedEachTime) {
  std::mutex mutex;
  std::vector<std::string> events;
  std::atomic<int> intervals_asked{0};
  const auto record = [&](const char* event) {
    std::lock_guard<std::mutex> lock(mutex);
    // Repeats in a row are kept once, as the number of ticks depends on timing: start, tick, tick,
    // end gives three events.
    if (events.empty() || events.back() != event) events.push_back(event);
  };
  PeriodicThread::Loop loop;
  loop.interval = [&] {
    ++intervals_asked;
    return milliseconds(1);
  };
  loop.tick = [&] { record("tick"); };
  loop.on_start = [&] { record("start"); };
  loop.on_end = [&] { record("end"); };
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(loop));
  // The interval is asked before every wait, so the third question means that two ticks have
  // already run.
  ASSERT_TRUE(WaitUntil([&] { return intervals_asked >= 3; }));
  thread.Stop();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "tick", "end"}));
}

TEST(PeriodicThread, AFailingTickDoesNotEndTheLoop) {
  // Declared before the thread, whose destructor is what ends the loop here: the ticks use the
  // counter until then.
  std::atomic<int> ticks{0};
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  }));
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(thread.Running());
}

TEST(PeriodicThread, ATickMayStopItsOwnThread) {
  std::atomic<int> ticks{0};
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] {
    // Called on its own thread, Stop only asks and returns, since a thread cannot wait for its own
    // end.
    if (++ticks == 2) thread.Stop();
  }));
  ASSERT_TRUE(WaitUntil([&] { return !thread.Running(); }));
  // Running turns false at the request, maybe while the second tick is still in progress; the
  // future is what tells that the thread has ended.
  thread.RequestStop().wait();
  EXPECT_EQ(ticks, 2);
}

TEST(PeriodicThread, APauseInATickEndsAtOnceOnStop) {
  std::atomic<bool> first{true};
  std::atomic<bool> pausing{false};
  std::atomic<bool> pause_result{true};
  PeriodicThread thread;
  ASSERT_TRUE(thread.Start(milliseconds(1), [&] {
    // Only the first tick pauses: exchange returns true once.
    if (!first.exchange(false)) return;
    EXPECT_FALSE(thread.StopRequested());
    pausing = true;
    pause_result = thread.Pause(NEVER);
  }));
  ASSERT_TRUE(WaitUntil([&] { return pausing.load(); }));
  thread.Stop();  // would wait an hour for the pause
  EXPECT_FALSE(pause_result);
  EXPECT_FALSE(thread.Pause(milliseconds(1)));
}

TEST(PeriodicThread, TheDestructorStopsTheThreadAndALoopWithoutTickIsRefused) {
  std::atomic<int> ticks{0};
  {
    PeriodicThread thread;
    ASSERT_TRUE(thread.Start(NEVER, [&] { ++ticks; }));
  }
  EXPECT_EQ(ticks, 0);
  PeriodicThread thread;
  EXPECT_THROW(thread.Start(PeriodicThread::Loop{}), std::invalid_argument);
  EXPECT_FALSE(thread.Running());
}

TEST(PeriodicThread, ConcurrentStartsAndStopsLeaveAtMostOneThread) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  PeriodicThread thread;
  PeriodicThread::Loop loop;
  loop.interval = [] { return milliseconds(1); };
  loop.tick = [] {};
  loop.on_start = [&] {
    const int now = ++running;
    int seen = most;
    // Raises `most` to `now` unless it is already as high. A failed exchange loads the current
    // value into `seen`, so the loop compares afresh and ends once `most` holds as much or more.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  };
  loop.on_end = [&] { --running; };
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&, i] {
      for (int round = 0; round < 50; ++round) {
        // Neighbouring callers do the opposite in each round: in round 0 callers 0 and 2 start
        // while 1 and 3 stop.
        if ((round + i) % 2 == 0) {
          thread.Start(loop);
        } else {
          thread.Stop();
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  // The last call to take effect may have been a Start, so a thread can still be running here.
  thread.Stop();
  EXPECT_EQ(running, 0);
  EXPECT_EQ(most, 1);
}

}  // namespace
