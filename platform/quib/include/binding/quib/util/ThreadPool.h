#ifndef QUIB_UTIL_THREAD_POOL_H
#define QUIB_UTIL_THREAD_POOL_H

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tavo {
namespace quib {
namespace util {

// A pool that starts a thread whenever a task finds no idle one (up to maxThreads; beyond
// that tasks wait); threads idle for a while end. Workers are detached: close() returns at
// once, running tasks finish on their own, queued ones are dropped. An exception escaping a
// task is swallowed.
class ThreadPool {
 public:
  explicit ThreadPool(std::size_t maxThreads);
  ~ThreadPool();  // close()
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);
  void close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Runs its tasks one at a time in posting order on a pool.
class Strand : public std::enable_shared_from_this<Strand> {
 public:
  explicit Strand(ThreadPool& pool) : pool_(pool) {}
  void post(std::function<void()> task);
  // True while tasks are queued or running.
  bool busy() const;

 private:
  void drain();

  ThreadPool& pool_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
