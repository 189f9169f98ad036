/*
 * Runs posted tasks one by one, in their order, on a thread that Post starts when there is none.
 * Stop drops the waiting tasks, lets the running one finish and joins; a later Post starts a new
 * thread.
 */
#include "vyx/TaskThread.h"

namespace vyx {

TaskThread::~TaskThread() { Stop(); }

void TaskThread::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex);
  if (stopping) return;
  tasks.push_back(std::move(task));
  if (!thread.joinable()) thread = std::thread(&TaskThread::Run, this);
  wake.notify_all();
}

void TaskThread::Stop() {
  std::lock_guard<std::mutex> one_stop(stop_mutex);
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    tasks.clear();
    ending.swap(thread);
  }
  wake.notify_all();
  if (ending.joinable()) ending.join();
  std::lock_guard<std::mutex> lock(mutex);
  // Cleared after the join, as Run must still see it set in order to leave.
  stopping = false;
}

bool TaskThread::Pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex);
  return !wake.wait_for(lock, duration, [this] { return stopping; });
}

void TaskThread::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [this] { return stopping || !tasks.empty(); });
      if (stopping) return;
      // Moved out so that the task runs without the lock and may itself call Post.
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // a task reports its own failures; nothing may end this thread early
    }
  }
}

}  // namespace vyx
