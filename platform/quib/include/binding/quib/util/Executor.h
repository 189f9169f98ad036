#ifndef QUIB_UTIL_EXECUTOR_H
#define QUIB_UTIL_EXECUTOR_H

#include <functional>

namespace tavo {
namespace quib {
namespace util {

// The framework's executors: ThreadPool (threads taking tasks from one queue), Strand (the tasks
// of one party in order, on a pool), SerialExecutor (one thread, tasks in order) and LoopThread
// (one thread running one I/O loop). They all shut down the same way, by close() (idempotent,
// also run by their destructors):
//  1. they stop taking work: post() drops the task and returns false;
//  2. the tasks queued but not started yet run first (OnClose::RunQueued) or are dropped
//     (OnClose::DropQueued), as the executor was made;
//  3. they join their threads: close() returns once the running and the remaining tasks have
//     returned and the threads have ended. Called from one of its own threads (a task closing
//     its executor), close() cannot wait for itself: it returns after steps 1 and 2, and the
//     threads are joined by the destructor (detached, ending by themselves once their tasks
//     return, when that runs on one of them too).
// An exception escaping a task is logged at a bounded rate by its executor; the thread goes on.
using Task = std::function<void()>;

// What close() does with the tasks queued but not started yet.
enum class OnClose { RunQueued, DropQueued };

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
