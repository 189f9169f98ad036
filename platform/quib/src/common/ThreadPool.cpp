#include <quib/util/ThreadPool.h>

#include <quib/util/TaskQueue.h>

#include <boost/asio/post.hpp>

#include <thread>

#include "PoolJoin.h"

namespace tavo {
namespace quib {
namespace util {

void joinInBackground(std::shared_ptr<boost::asio::thread_pool> pool) {
  std::thread([pool]() mutable {
    pool->join();
    pool.reset();
  }).detach();
}

ThreadPool::ThreadPool(std::size_t threads) : threads_(threads == 0 ? 1 : threads) {}

ThreadPool::~ThreadPool() {
  close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (pool_) joinInBackground(std::move(pool_));
}

boost::asio::thread_pool& ThreadPool::pool() {
  if (boost::asio::thread_pool* started = started_.load(std::memory_order_acquire)) return *started;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pool_) {
    pool_ = std::make_shared<boost::asio::thread_pool>(threads_);
    if (closed_) pool_->stop();
    started_.store(pool_.get(), std::memory_order_release);
  }
  return *pool_;
}

ThreadPool::Executor ThreadPool::executor() { return pool().get_executor(); }

void ThreadPool::post(std::function<void()> task) {
  boost::asio::post(pool(), [task = std::move(task)] { runTask(task); });
}

void ThreadPool::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  if (pool_) pool_->stop();  // queued tasks are dropped with the pool
}

void Strand::post(std::function<void()> task) {
  ++pending_;
  std::shared_ptr<Strand> self = shared_from_this();
  boost::asio::post(strand_, [self, task = std::move(task)] {
    runTask(task);
    --self->pending_;
  });
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
