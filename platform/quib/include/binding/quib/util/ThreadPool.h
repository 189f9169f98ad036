#ifndef QUIB_UTIL_THREAD_POOL_H
#define QUIB_UTIL_THREAD_POOL_H

#include <quib/util/Executor.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// A fixed number of threads taking tasks from one queue in posting order; the threads start with
// the first task (or start()). Shuts down as every executor does (see Executor.h); queued tasks
// are dropped at close unless it is made with OnClose::RunQueued.
class ThreadPool {
 public:
  explicit ThreadPool(std::size_t threads, OnClose onClose = OnClose::DropQueued);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // False when the pool is closed (the task is dropped).
  bool post(Task task);
  void start();
  void close();
  // True on one of the pool's threads.
  bool runsHere() const;

  class State;

 private:
  friend class Strand;
  void joinOrDetach(bool detach);

  const std::size_t threadCount_;
  std::shared_ptr<State> state_;
  std::mutex threadsMutex_;  // guards the start and the join of threads_
  std::vector<std::thread> threads_;
  std::atomic<bool> started_{false};
};

// Runs its tasks one at a time in posting order on a pool (which it starts), while the pool takes
// work: once the pool is closed, posting drops the task.
class Strand : public std::enable_shared_from_this<Strand> {
 public:
  explicit Strand(ThreadPool& pool);
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;

  // False when the pool is closed (the task is dropped).
  bool post(Task task);
  // True while tasks are queued or running.
  bool busy() const;
  // True on the thread running one of its tasks.
  bool runsHere() const { return runner_.load() == std::this_thread::get_id(); }

 private:
  // Pool task: runs the tasks queued so far, then queues itself again when more came meanwhile.
  void runBatch();
  bool schedule();

  std::shared_ptr<ThreadPool::State> pool_;
  mutable std::mutex mutex_;  // guards queue_ and scheduled_
  std::deque<Task> queue_;
  bool scheduled_ = false;  // a batch is queued on the pool or running
  std::atomic<std::thread::id> runner_{};
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
