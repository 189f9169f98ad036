/*
 * Checks that tasks run one after the other in the order posted, that an exception ends only its
 * own task, and that Stop leaves an object that can be used again. The tests wait for results set
 * by the tasks, as Post only queues them.
 */
#include "vyx/TaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "vyx/testsupport/WaitUntil.h"

namespace {

using vyx::TaskThread;
using vyx::test::WaitUntil;

TEST(TaskThread, RunsPostedTasksInOrderAndAFailingTaskDoesNotEndIt) {
  TaskThread thread;
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    thread.Post([&, i] {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(i);
      // Thrown after the push: 2 is still listed, and 3 and 4 show that the thread went on.
      if (i == 2) throw std::runtime_error("task failed");
    });
  }
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return order.size() == 5;
  }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(TaskThread, StopWakesAPauseDropsQueuedTasksAndALaterPostStartsAgain) {
  TaskThread thread;
  std::atomic<bool> pausing{false};
  std::atomic<bool> pause_result{true};
  std::atomic<int> later{0};
  thread.Post([&] {
    pausing = true;
    pause_result = thread.Pause(std::chrono::hours(1));
  });
  thread.Post([&] { ++later; });  // dropped by Stop
  ASSERT_TRUE(WaitUntil([&] { return pausing.load(); }));
  thread.Stop();
  EXPECT_FALSE(pause_result);
  EXPECT_EQ(later, 0);
  thread.Post([&] { ++later; });
  EXPECT_TRUE(WaitUntil([&] { return later == 1; }));
  // The earlier Stop no longer counts after the restart, so this wait runs its full time and gives
  // true.
  EXPECT_TRUE(thread.Pause(std::chrono::milliseconds(1)));
}

}  // namespace
