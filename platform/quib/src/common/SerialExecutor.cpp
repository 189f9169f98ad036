#include <quib/util/SerialExecutor.h>

#include <quib/util/TaskQueue.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavo {
namespace quib {
namespace util {

struct SerialExecutor::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool closed = false;
  std::thread::id threadId;

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return closed || !tasks.empty(); });
      if (tasks.empty()) return;  // closed and drained
      runFront(tasks, lock);
    }
  }
};

SerialExecutor::SerialExecutor() : state_(std::make_shared<State>()) {
  std::shared_ptr<State> state = state_;
  std::lock_guard<std::mutex> lock(state_->mutex);
  thread_ = std::thread([state] { state->loop(); });
  state_->threadId = thread_.get_id();
}

SerialExecutor::~SerialExecutor() { close(); }

bool SerialExecutor::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed) return false;
  state_->tasks.push_back(std::move(task));
  state_->wake.notify_one();
  return true;
}

void SerialExecutor::close() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    state_->wake.notify_one();
  }
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool SerialExecutor::isCurrentThread() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->threadId == std::this_thread::get_id();
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
