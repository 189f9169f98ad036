#ifndef QUIB_UTIL_TASK_QUEUE_H
#define QUIB_UTIL_TASK_QUEUE_H

#include <quib/util/RateLimitedLog.h>

#include <deque>
#include <functional>
#include <mutex>

namespace tavo {
namespace quib {
namespace util {

using Task = std::function<void()>;

// Runs a task; an exception escaping it is logged at a bounded rate (a worker thread must
// never die).
inline void runTask(const Task& task) {
  try {
    task();
  } catch (...) {
    static RateLimitedLog* taskLog = new RateLimitedLog;
    taskLog->writeCurrentException("framework task");
  }
}

// Takes the first queued task and runs it with the lock released (the task is destroyed
// before the lock is taken again).
inline void runFront(std::deque<Task>& tasks, std::unique_lock<std::mutex>& lock) {
  Task task = std::move(tasks.front());
  tasks.pop_front();
  lock.unlock();
  runTask(task);
  task = nullptr;
  lock.lock();
}

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
