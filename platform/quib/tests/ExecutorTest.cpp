// The framework's executors and their one shutdown contract: close() stops taking work, runs or
// drops the queued tasks as the executor was made and returns once the running ones have
// returned, also from a task of its own; a strand runs one party's tasks one at a time in
// order; an I/O loop's thread asks its loop to stop and joins it.
#include "TestSupport.h"

#include <quib/util/LoopThread.h>
#include <quib/util/SerialExecutor.h>
#include <quib/util/ThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quibtest {
namespace {

namespace util = tavo::quib::util;

// Holds the tasks that pass it until it is opened.
class Gate {
 public:
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Tasks that have come to the gate so far.
  std::size_t arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t waiting_ = 0;
  bool open_ = false;
};

struct ExecutorCase {
  const char* name;
  std::function<std::shared_ptr<util::ThreadPool>()> make;
  std::size_t threads;
  bool runsQueued;  // at close
};

const ExecutorCase EXECUTORS[] = {
    {"pool", [] { return std::make_shared<util::ThreadPool>(2); }, 2, false},
    {"pool that runs what is queued", [] { return std::make_shared<util::ThreadPool>(2, util::OnClose::RunQueued); }, 2,
     true},
    {"serial executor", [] { return std::make_shared<util::SerialExecutor>(); }, 1, true},
};

constexpr int QUEUED = 5;

TEST(QuibExecutors, CloseStopsTakingWorkThenRunsOrDropsTheQueueAndJoins) {
  for (const ExecutorCase& executorCase : EXECUTORS) {
    SCOPED_TRACE(executorCase.name);
    auto executor = executorCase.make();
    Gate gate;
    std::atomic<std::size_t> returned{0};
    for (std::size_t i = 0; i < executorCase.threads; ++i) {
      executor->post([&] {
        gate.pass();
        ++returned;
      });
    }
    ASSERT_TRUE(waitUntil([&] { return gate.arrived() == executorCase.threads; }));
    std::atomic<int> queuedRan{0};
    for (int i = 0; i < QUEUED; ++i) executor->post([&] { ++queuedRan; });

    std::atomic<bool> closed{false};
    std::size_t returnedAtClose = 0;
    int queuedRanAtClose = -1;
    std::thread closer([&] {
      executor->close();
      returnedAtClose = returned;
      queuedRanAtClose = queuedRan;
      closed = true;
    });
    // Closing takes no more work (a probe posted before that is queued like the others).
    EXPECT_TRUE(waitUntil([&] { return !executor->post([] {}); }));
    EXPECT_FALSE(closed) << "close() returned while its tasks were running";
    gate.open();
    closer.join();
    EXPECT_EQ(returnedAtClose, executorCase.threads);
    EXPECT_EQ(queuedRanAtClose, executorCase.runsQueued ? QUEUED : 0);
    EXPECT_EQ(queuedRan, executorCase.runsQueued ? QUEUED : 0);
  }
}

// close() from a task of the executor cannot wait for that task: it returns at once, and the
// executor's end joins the threads.
TEST(QuibExecutors, TaskMayCloseItsOwnExecutor) {
  for (const ExecutorCase& executorCase : EXECUTORS) {
    SCOPED_TRACE(executorCase.name);
    auto executor = executorCase.make();
    Gate closing;
    Gate others;
    std::atomic<bool> closedFromTask{false};
    executor->post([&] {
      closing.pass();
      executor->close();
      closedFromTask = true;
      others.open();
    });
    for (std::size_t i = 1; i < executorCase.threads; ++i) executor->post([&] { others.pass(); });
    ASSERT_TRUE(waitUntil([&] { return closing.arrived() == 1 && others.arrived() == executorCase.threads - 1; }));
    std::atomic<int> queuedRan{0};
    for (int i = 0; i < QUEUED; ++i) executor->post([&] { ++queuedRan; });
    closing.open();
    ASSERT_TRUE(waitUntil([&] { return closedFromTask.load(); }));
    EXPECT_FALSE(executor->post([] {}));
    executor.reset();
    EXPECT_EQ(queuedRan, executorCase.runsQueued ? QUEUED : 0);
  }
}

// The last owner of an executor may be one of its own tasks: it ends there without waiting for
// itself, and its threads end by themselves.
TEST(QuibExecutors, ExecutorMayEndOnItsOwnThread) {
  for (const ExecutorCase& executorCase : EXECUTORS) {
    SCOPED_TRACE(executorCase.name);
    auto executor = executorCase.make();
    const std::weak_ptr<util::ThreadPool> weak = executor;
    Gate gate;
    std::atomic<bool> ended{false};
    executor->post([&gate, &ended, owner = executor]() mutable {
      gate.pass();
      owner.reset();
      ended = true;
    });
    executor.reset();
    gate.open();
    EXPECT_TRUE(waitUntil([&] { return ended && weak.expired(); }));
  }
}

TEST(QuibExecutors, EscapingExceptionIsLoggedAndTheThreadGoesOn) {
  LogLines log;
  util::SerialExecutor serial;
  util::ThreadPool pool(1);
  auto strand = std::make_shared<util::Strand>(pool);
  std::atomic<int> next{0};
  serial.post([] { throw std::runtime_error("serial task failed"); });
  serial.post([&] { ++next; });
  strand->post([] { throw std::runtime_error("strand task failed"); });
  strand->post([&] { ++next; });
  EXPECT_TRUE(waitUntil([&] { return next == 2; }));
  EXPECT_TRUE(log.contains("framework task: exception: serial task failed"));
  EXPECT_TRUE(log.contains("framework task: exception: strand task failed"));
}

TEST(QuibExecutors, StrandRunsItsTasksOneAtATimeInPostingOrder) {
  constexpr int POSTERS = 4;
  constexpr int TASKS = 2000;
  util::ThreadPool pool(4);
  auto strand = std::make_shared<util::Strand>(pool);
  std::atomic<int> inside{0};
  std::atomic<int> ran{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> elsewhere{false};
  std::atomic<bool> outOfOrder{false};
  std::vector<int> last(POSTERS, -1);  // strand tasks only
  std::vector<std::thread> posters;
  for (int p = 0; p < POSTERS; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < TASKS; ++i) {
        strand->post([&, p, i] {
          if (inside.fetch_add(1) != 0) overlapped = true;
          if (!strand->runsHere()) elsewhere = true;
          if (last[p] != i - 1) outOfOrder = true;
          last[p] = i;
          inside.fetch_sub(1);
          ++ran;
        });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(waitUntil([&] { return ran == POSTERS * TASKS; }));
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(elsewhere);
  EXPECT_FALSE(outOfOrder);
  EXPECT_FALSE(strand->runsHere());
  EXPECT_TRUE(waitUntil([&] { return !strand->busy(); }));

  pool.close();
  EXPECT_FALSE(strand->post([] {}));
  EXPECT_FALSE(strand->busy());
}

// Two strands of one pool: each task waits until the other one has started.
TEST(QuibExecutors, StrandsRunBesideEachOther) {
  util::ThreadPool pool(2);
  std::atomic<int> started{0};
  std::atomic<int> met{0};
  std::vector<std::shared_ptr<util::Strand>> strands;
  for (int i = 0; i < 2; ++i) {
    strands.push_back(std::make_shared<util::Strand>(pool));
    strands.back()->post([&] {
      ++started;
      if (waitUntil([&] { return started == 2; })) ++met;
    });
  }
  EXPECT_TRUE(waitUntil([&] { return met == 2; }));
}

// The loop ends by its own flag: close() sets it once (through `stop`) and returns after the loop
// did, also for a loop that had not started yet.
TEST(QuibExecutors, LoopThreadStopsItsLoopAndJoinsIt) {
  for (const bool startedFirst : {true, false}) {
    SCOPED_TRACE(startedFirst ? "loop running" : "loop not started yet");
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<int> stopCalls{0};
    std::atomic<bool> running{false};
    std::atomic<bool> ownThread{false};
    std::atomic<bool> returned{false};
    util::LoopThread thread([&] {
      ++stopCalls;
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
      wake.notify_all();
    });
    thread.start([&] {
      running = true;
      ownThread = thread.runsHere();
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return stop; });
      returned = true;
    });
    if (startedFirst) {
      ASSERT_TRUE(waitUntil([&] { return running.load(); }));
    }
    thread.close();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(ownThread);
    EXPECT_FALSE(thread.runsHere());
    thread.close();
    EXPECT_EQ(stopCalls, 1);
  }
}

}  // namespace
}  // namespace quibtest
