#include "vyx/testsupport/ProcessResources.h"

#include <gtest/gtest.h>
#include <log4cplus/loggingmacros.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/WaitUntil.h"

namespace {

using vyx::test::CurrentThreadId;
using vyx::test::ThreadExists;
using vyx::test::ThreadSleeps;
using vyx::test::WaitUntil;

// A thread that waits on a condition sleeps; one that spins, or has ended, does not (whatever
// its name holds: the kernel's line puts it in parentheses before the state).
TEST(ThreadSleeps, WaitingThreadSleepsSpinningAndEndedOnesDoNot) {
  std::mutex mutex;
  std::condition_variable wake;
  bool release = false;
  std::atomic<pid_t> waiting{0};
  std::thread waiter([&] {
    waiting = CurrentThreadId();
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return release; });
  });
  std::atomic<bool> stop{false};
  std::atomic<pid_t> spinning{0};
  std::thread spinner([&] {
    ::pthread_setname_np(::pthread_self(), ") S (x");
    spinning = CurrentThreadId();
    while (!stop) {
    }
  });

  ASSERT_TRUE(WaitUntil([&] { return waiting != 0 && ThreadSleeps(waiting); }));
  ASSERT_TRUE(WaitUntil([&] { return spinning != 0; }));
  for (int look = 0; look < 20; ++look) EXPECT_FALSE(ThreadSleeps(spinning));
  stop = true;
  spinner.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  wake.notify_all();
  waiter.join();
  EXPECT_FALSE(ThreadSleeps(waiting));
  EXPECT_FALSE(ThreadSleeps(spinning));
}

// A line's thread is the one that logged it; that thread exists until it has ended.
TEST(ThreadExists, TheLoggingThreadOfALineUntilItEnds) {
  log4cplus::Logger logger = log4cplus::Logger::getInstance(LOG4CPLUS_TEXT("thread-of-line"));
  vyx::test::LogCapture capture(logger);
  std::promise<void> release;
  std::thread logging([&, released = release.get_future()] {
    LOG4CPLUS_INFO(logger, "from the other thread");
    released.wait();
  });
  ASSERT_TRUE(capture.waitFor("from the other thread"));
  const pid_t other = capture.threadOf("from the other thread");
  EXPECT_NE(other, CurrentThreadId());
  EXPECT_TRUE(ThreadExists(other));
  EXPECT_TRUE(ThreadExists(CurrentThreadId()));
  release.set_value();
  logging.join();
  EXPECT_FALSE(ThreadExists(other));
  EXPECT_EQ(capture.threadOf("not logged"), 0);
}

}  // namespace
