/*
 * Runs posted tasks one at a time on a pool of a single thread. post and close share mutex_, so
 * once closed_ is set no task gets in behind the join.
 */
#include <quib/util/SerialExecutor.h>

#include <quib/util/TaskQueue.h>

#include <boost/asio/post.hpp>

#include "PoolJoin.h"

namespace tavo {
namespace quib {
namespace util {

SerialExecutor::SerialExecutor() : thread_(std::make_shared<boost::asio::thread_pool>(1)) {}

SerialExecutor::~SerialExecutor() { close(); }

bool SerialExecutor::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  boost::asio::post(*thread_, [task = std::move(task)] { runTask(task); });
  return true;
}

void SerialExecutor::close() {
  {
    // Released before the join, since a running task that posts needs this mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  // A task that closes its own executor would wait for itself in join.
  if (isCurrentThread()) {
    joinInBackground(thread_);  // ends once the running task returns
  } else {
    thread_->join();  // runs what is queued first
  }
}

bool SerialExecutor::isCurrentThread() const { return thread_->get_executor().running_in_this_thread(); }

}  // namespace util
}  // namespace quib
}  // namespace tavo
