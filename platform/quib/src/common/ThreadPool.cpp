#include <quib/util/ThreadPool.h>

#include <quib/util/TaskQueue.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace tavo {
namespace quib {
namespace util {
namespace {
constexpr std::chrono::seconds IDLE_THREAD_LIFETIME{30};
}

struct ThreadPool::State : std::enable_shared_from_this<ThreadPool::State> {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  std::size_t maxThreads = 1;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool closed = false;

  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      while (tasks.empty() && !closed) {
        ++idle;
        const bool woken = wake.wait_for(lock, IDLE_THREAD_LIFETIME, [&] { return closed || !tasks.empty(); });
        --idle;
        if (!woken) {
          --threads;
          return;
        }
      }
      if (closed) {
        --threads;
        return;
      }
      runFront(tasks, lock);
    }
  }
};

ThreadPool::ThreadPool(std::size_t maxThreads) : state_(std::make_shared<State>()) {
  state_->maxThreads = maxThreads == 0 ? 1 : maxThreads;
}

ThreadPool::~ThreadPool() { close(); }

void ThreadPool::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed) return;
  state_->tasks.push_back(std::move(task));
  if (state_->idle >= state_->tasks.size() || state_->threads >= state_->maxThreads) {
    state_->wake.notify_one();
    return;
  }
  ++state_->threads;
  std::shared_ptr<State> state = state_;
  std::thread([state] { state->work(); }).detach();
}

void ThreadPool::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    dropped.swap(state_->tasks);
    state_->wake.notify_all();
  }
}

void Strand::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    if (running_) return;
    running_ = true;
  }
  std::shared_ptr<Strand> self = shared_from_this();
  pool_.post([self] { self->drain(); });
}

bool Strand::busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_ || !tasks_.empty();
}

void Strand::drain() {
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty()) {
        running_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    runTask(task);
  }
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
