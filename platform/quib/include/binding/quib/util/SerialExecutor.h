#ifndef QUIB_UTIL_SERIAL_EXECUTOR_H
#define QUIB_UTIL_SERIAL_EXECUTOR_H

#include <quib/util/ThreadPool.h>

namespace tavo {
namespace quib {
namespace util {

// One thread, started at once, that runs posted tasks in order; close() runs the tasks already
// posted before the thread ends (see Executor.h).
class SerialExecutor : public ThreadPool {
 public:
  SerialExecutor() : ThreadPool(1, OnClose::RunQueued) { start(); }
  bool isCurrentThread() const { return runsHere(); }
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
