#ifndef VYX_BASE_TASK_THREAD_H
#define VYX_BASE_TASK_THREAD_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vyx {

// One thread that runs posted tasks in order. Started by the first Post, ended by Stop (or
// the destructor); a later Post starts it again.
class TaskThread {
 public:
  TaskThread() = default;
  ~TaskThread();
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  // Queues a task; ignored while Stop runs.
  void Post(std::function<void()> task);
  // Drops the queued tasks, wakes a task waiting in Pause and returns once the thread has
  // ended. Not from a task.
  void Stop();
  // For a task: waits `duration`; false when Stop was called meanwhile.
  bool Pause(std::chrono::milliseconds duration);

 private:
  void Run();

  std::mutex stop_mutex;  // one Stop at a time
  std::mutex mutex;       // guards the members below
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::thread thread;
};

}  // namespace vyx

#endif
