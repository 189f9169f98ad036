#ifndef QUIB_UTIL_LOOP_THREAD_H
#define QUIB_UTIL_LOOP_THREAD_H

#include <quib/util/ThreadPool.h>

#include <atomic>
#include <functional>

namespace tavo {
namespace quib {
namespace util {

// A thread of its own for one loop (an I/O thread polling its sockets): the loop is the only task
// of a one-thread pool, so it starts, ends and logs an escaping exception as every executor's
// task does (see Executor.h). close() first asks the loop to return, through the `stop` given at
// construction (which sets the loop's flag and wakes its wait), then joins the thread; a loop
// not started yet by then still runs, to end at once (its owner's clean-up at the end of the loop
// is never skipped).
class LoopThread {
 public:
  explicit LoopThread(std::function<void()> stop) : stop_(std::move(stop)), thread_(1, OnClose::RunQueued) {}
  ~LoopThread() { close(); }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  void start(Task loop) { thread_.post(std::move(loop)); }
  void close() {
    if (!stopped_.exchange(true)) stop_();
    thread_.close();
  }
  bool runsHere() const { return thread_.runsHere(); }

 private:
  std::function<void()> stop_;
  std::atomic<bool> stopped_{false};
  ThreadPool thread_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
