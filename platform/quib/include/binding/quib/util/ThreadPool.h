#ifndef QUIB_UTIL_THREAD_POOL_H
#define QUIB_UTIL_THREAD_POOL_H

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace tavo {
namespace quib {
namespace util {

// A fixed number of worker threads (a boost::asio::thread_pool), started by the first task or
// strand. close() returns at once: running tasks finish on their own, queued ones are dropped,
// and the threads are joined in the background. An exception escaping a task is logged at a
// bounded rate.
class ThreadPool {
 public:
  using Executor = boost::asio::thread_pool::executor_type;

  explicit ThreadPool(std::size_t threads);
  ~ThreadPool();  // close()
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);
  void close();
  Executor executor();  // starts the threads

 private:
  boost::asio::thread_pool& pool();

  const std::size_t threads_;
  std::mutex mutex_;  // guards the start and closed_
  std::shared_ptr<boost::asio::thread_pool> pool_;
  bool closed_ = false;
  std::atomic<boost::asio::thread_pool*> started_{nullptr};
};

// Runs its tasks one at a time in posting order on a pool (a boost::asio::strand).
class Strand : public std::enable_shared_from_this<Strand> {
 public:
  explicit Strand(ThreadPool& pool) : strand_(boost::asio::make_strand(pool.executor())) {}
  void post(std::function<void()> task);
  // True while tasks are queued or running.
  bool busy() const { return pending_ > 0; }
  // True on the thread running one of its tasks.
  bool runsHere() const { return strand_.running_in_this_thread(); }

 private:
  boost::asio::strand<ThreadPool::Executor> strand_;
  std::atomic<std::size_t> pending_{0};
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
