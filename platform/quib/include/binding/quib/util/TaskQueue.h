#ifndef QUIB_UTIL_TASK_QUEUE_H
#define QUIB_UTIL_TASK_QUEUE_H

#include <quib/util/RateLimitedLog.h>

#include <functional>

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

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
